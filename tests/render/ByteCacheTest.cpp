// The renderer's caches keep to a byte budget, dropping the least recently used entries first
// but never one the latest draws still use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/ByteCache.h"

namespace fw {
namespace {

struct Block {
    std::size_t size = 0;
    std::vector<std::string>* released = nullptr;
    std::string name;
    std::size_t bytes() const { return size; }
    void release() {
        if (released) released->push_back(name);
    }
};

class ByteCacheTest : public ::testing::Test {
protected:
    Block block(const std::string& name, std::size_t size) { return Block{size, &released, name}; }
    std::vector<std::string> released;
};

TEST_F(ByteCacheTest, DropsTheLeastRecentlyUsedFirst) {
    ByteCache<Block> cache(300);
    cache.insert("a", block("a", 100), 1);
    cache.insert("b", block("b", 100), 2);
    cache.insert("c", block("c", 100), 3);
    ASSERT_NE(cache.find("a", 4), nullptr);  // a is now the most recent
    cache.insert("d", block("d", 100), 5);
    EXPECT_EQ(cache.bytes(), 400u);
    EXPECT_TRUE(cache.evict(5));
    EXPECT_EQ(released, std::vector<std::string>{"b"});
    EXPECT_EQ(cache.bytes(), 300u);
    EXPECT_EQ(cache.peek("b"), nullptr);
    EXPECT_NE(cache.peek("a"), nullptr);
    EXPECT_EQ(cache.peak(), 400u);
}

TEST_F(ByteCacheTest, KeepsWhatTheLatestDrawsUseEvenBeyondTheBudget) {
    ByteCache<Block> cache(150);
    cache.insert("old", block("old", 100), 1);
    cache.insert("shown", block("shown", 100), 7);
    cache.insert("also shown", block("also shown", 100), 8);
    EXPECT_FALSE(cache.evict(7));
    EXPECT_EQ(released, std::vector<std::string>{"old"});
    EXPECT_EQ(cache.bytes(), 200u);
    // Room asked for on top: only entries used before the stamp may go.
    EXPECT_TRUE(cache.evict(8, 50));
    EXPECT_EQ(released, (std::vector<std::string>{"old", "shown"}));
}

TEST_F(ByteCacheTest, CountsAnEntryAgainWhenItGrowsOrShrinks) {
    ByteCache<Block> cache(1000);
    cache.insert("tile", block("tile", 400), 1);
    cache.peek("tile")->size = 100;
    cache.recount("tile");
    EXPECT_EQ(cache.bytes(), 100u);
    cache.insert("tile", block("tile", 50), 2);  // a replacement releases the old one
    EXPECT_EQ(released, std::vector<std::string>{"tile"});
    EXPECT_EQ(cache.bytes(), 50u);
    cache.eraseIf([](const std::string&, const Block& b) { return b.size == 50; });
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace fw
