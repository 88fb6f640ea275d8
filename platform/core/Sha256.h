#pragma once
// SHA-256 (FIPS 180-4) in plain C++: the browser build has no crypto library to call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

/// A running SHA-256 of the bytes given so far. Fed in pieces of any size, it hashes the same as
/// the whole at once.
class Sha256 {
public:
    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    /// The digest of everything given to `update` since the start or the last `finish`; the hash
    /// then starts afresh.
    std::array<std::uint8_t, 32> finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_filled = 0;    ///< bytes waiting in m_block
    std::uint64_t m_length = 0;  ///< bytes given in all
};

/// The digest of `bytes`.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

/// The digest as 64 lower-case hex digits.
std::string hexOf(const std::array<std::uint8_t, 32>& digest);

}  // namespace fw
