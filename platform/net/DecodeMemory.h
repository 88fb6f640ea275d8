#pragma once
// The memory of one picture decode, counted against a ceiling set from the picture's declared
// size. The codecs allocate through it; the decoder counts the buffers it fills itself.

#include <cstddef>

namespace fw {

/// Counts what one decode holds. Once an allocation would take the total past the ceiling it
/// fails (nullptr, or false), and with it the decode: a picture can never cost more than its
/// declared size allows, whatever its data says. Used by one thread at a time.
class DecodeMemory {
public:
    explicit DecodeMemory(std::size_t ceiling) : m_ceiling(ceiling) {}
    DecodeMemory(const DecodeMemory&) = delete;
    DecodeMemory& operator=(const DecodeMemory&) = delete;

    /// A block of `bytes` (aligned for any type), or nullptr past the ceiling.
    void* allocate(std::size_t bytes);
    /// `block` (from `allocate`, or nullptr) resized; nullptr past the ceiling, `block` untouched.
    void* reallocate(void* block, std::size_t bytes);
    /// Frees a block from `allocate` or `reallocate`; nullptr is ignored.
    void release(void* block);

    /// Counts `bytes` of a buffer the decoder allocates itself; false (nothing counted) past the
    /// ceiling.
    bool take(std::size_t bytes);
    /// Stops counting `bytes` taken before.
    void giveBack(std::size_t bytes);

    /// The most this decode has held at once.
    std::size_t peak() const { return m_peak; }

private:
    std::size_t m_ceiling;
    std::size_t m_held = 0;
    std::size_t m_peak = 0;
};

/// While one lives, `currentDecodeMemory` on this thread is `memory`: stb_image's allocation
/// macros take no context, so they find the decode's memory this way.
class UsingDecodeMemory {
public:
    explicit UsingDecodeMemory(DecodeMemory& memory);
    ~UsingDecodeMemory();
    UsingDecodeMemory(const UsingDecodeMemory&) = delete;
    UsingDecodeMemory& operator=(const UsingDecodeMemory&) = delete;

private:
    DecodeMemory* m_outer;
};

/// The memory of the decode under way on this thread; nullptr outside one.
DecodeMemory* currentDecodeMemory();

}  // namespace fw
