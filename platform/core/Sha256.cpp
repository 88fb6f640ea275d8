/*
 * Hashes bytes in 64-byte blocks, holding a partial block between calls so that the split into
 * pieces doesn't affect the digest. `update` tops up the waiting block, runs each full one through
 * `compress`, which folds it into the eight state words, and keeps the rest. `finish` pads what
 * waits, compresses it and reads the digest out of the state. The free functions wrap this for
 * one-shot use and for hex text.
 */
#include "platform/core/Sha256.h"

#include <algorithm>
#include <cstring>

namespace fw {
namespace {

constexpr std::array<std::uint32_t, 64> K{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// `n` must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

void Sha256::compress(const std::uint8_t* block) {
    // The message words are big-endian whatever the machine is, so they are put together byte by
    // byte rather than copied.
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
    // Each further word mixes four earlier ones, reaching back 16 places at most, so the words
    // must be filled in rising order. Sums wrap modulo 2^32, as the algorithm needs.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables shift down from the last to the first, so that each takes its neighbour's
        // value from before this round.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void Sha256::update(const void* data, std::size_t size) {
    if (size == 0) return;  // (data may then be null, which memcpy must never be handed)
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_length += size;
    // With 60 bytes waiting and 100 given, 4 complete the block, 64 are compressed in place and 32
    // are left waiting.
    if (m_filled > 0) {
        const std::size_t take = std::min(size, m_block.size() - m_filled);
        std::memcpy(m_block.data() + m_filled, bytes, take);
        m_filled += take;
        bytes += take;
        size -= take;
        if (m_filled < m_block.size()) return;
        compress(m_block.data());
        m_filled = 0;
    }
    // Whole blocks straight from the caller's bytes, without a copy.
    for (; size >= m_block.size(); bytes += m_block.size(), size -= m_block.size()) compress(bytes);
    if (size > 0) std::memcpy(m_block.data(), bytes, size);
    // Fewer than 64 bytes wait between calls, so `finish` has room for its first padding byte.
    m_filled = size;
}

std::array<std::uint8_t, 32> Sha256::finish() {
    const std::uint64_t bits = m_length * 8;
    // The padding: a 1 bit, zeros up to 8 bytes short of a block's end, then the length in bits.
    m_block[m_filled++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes waiting, the marker makes 56 and it still
    // fits; with 56 it makes 57, so this block is zero-filled and compressed, and the length goes
    // into another.
    if (m_filled > m_block.size() - 8) {
        std::memset(m_block.data() + m_filled, 0, m_block.size() - m_filled);
        compress(m_block.data());
        m_filled = 0;
    }
    std::memset(m_block.data() + m_filled, 0, m_block.size() - 8 - m_filled);
    // Highest byte first: for a 3-byte message `bits` is 24, so byte 63 becomes 24 and the seven
    // before it 0.
    for (int i = 0; i < 8; ++i) m_block[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    compress(m_block.data());
    m_filled = 0;

    std::array<std::uint8_t, 32> digest{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(m_state[i] >> (24 - 8 * j));
    *this = Sha256{};
    return digest;
}

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

std::string hexOf(const std::array<std::uint8_t, 32>& digest) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (std::uint8_t byte : digest) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 15];
    }
    return text;
}

}  // namespace fw
