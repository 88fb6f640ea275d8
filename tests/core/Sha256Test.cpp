// SHA-256 against the FIPS 180-4 examples and messages whose padding falls at a block's edges,
// whole and fed in pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/Sha256.h"

namespace fw {
namespace {

struct Vector {
    std::string message;
    const char* digest;
};

const std::string TWO_BLOCKS = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string LONG_TWO_BLOCKS =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
const char* const LONG_TWO_BLOCKS_DIGEST = "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1";

TEST(Sha256, HashesTheFipsExamples) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {TWO_BLOCKS, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {LONG_TWO_BLOCKS, LONG_TWO_BLOCKS_DIGEST},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) EXPECT_EQ(hexOf(sha256(v.message)), v.digest) << v.message.size() << " bytes";
}

TEST(Sha256, PadsMessagesEndingAtABlocksEdges) {
    // 55 bytes leave just room for the 1 bit and the length; 56 to 63 push the length into a
    // second block; 64 is a whole block and its padding another.
    const std::pair<std::size_t, const char*> lengths[] = {
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {63, "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {65, "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {119, "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {120, "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
    for (const auto& [length, digest] : lengths)
        EXPECT_EQ(hexOf(sha256(std::string(length, 'a'))), digest) << length << " bytes of 'a'";
}

TEST(Sha256, UpdatesSplitAnywhereHashAsTheWhole) {
    // Two pieces split at every byte, so that each piece ends before, on and after the 64-byte edge.
    for (std::size_t cut = 0; cut <= LONG_TWO_BLOCKS.size(); ++cut) {
        Sha256 hash;
        hash.update(std::string_view(LONG_TWO_BLOCKS).substr(0, cut));
        hash.update(std::string_view(LONG_TWO_BLOCKS).substr(cut));
        EXPECT_EQ(hexOf(hash.finish()), LONG_TWO_BLOCKS_DIGEST) << "cut at " << cut;
    }
    // Pieces of every size from 1 to past a block, each crossing edges at another place.
    const std::string million(1000000, 'a');
    for (std::size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u, 4099u}) {
        Sha256 hash;
        for (std::size_t at = 0; at < million.size(); at += piece)
            hash.update(million.data() + at, std::min(piece, million.size() - at));
        EXPECT_EQ(hexOf(hash.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
            << "pieces of " << piece;
    }
}

TEST(Sha256, AnEmptyUpdateChangesNothingAndFinishStartsAfresh) {
    Sha256 hash;
    hash.update(nullptr, 0);
    hash.update("ab");
    hash.update("", 0);
    hash.update("c");
    EXPECT_EQ(hexOf(hash.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    hash.update(TWO_BLOCKS);
    EXPECT_EQ(hexOf(hash.finish()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
}  // namespace fw
