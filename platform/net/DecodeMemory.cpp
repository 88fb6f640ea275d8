/*
 * Counts heap blocks against one ceiling by storing each block's size in front of it, so a release
 * or resize can find what to uncount. The codec's blocks and the decoder's own buffers share the
 * same total, moved by take and giveBack. A thread-local pointer tells context-free callers which
 * total to use.
 */
#include "platform/net/DecodeMemory.h"

#include <cstdlib>

namespace fw {

namespace {

// Each block starts with its size, so that a free (which codecs call without one) can be counted.
constexpr std::size_t HEADER = alignof(std::max_align_t);

std::size_t& sizeOf(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - HEADER); }

thread_local DecodeMemory* current = nullptr;

}  // namespace

bool DecodeMemory::take(std::size_t bytes) {
    // Subtracting cannot wrap, as m_held stays within m_ceiling. With a ceiling of 100 and 70
    // held, 30 fits and 31 fails.
    if (bytes > m_ceiling - m_held) return false;
    m_held += bytes;
    if (m_held > m_peak) m_peak = m_held;
    return true;
}

void DecodeMemory::giveBack(std::size_t bytes) { m_held -= bytes < m_held ? bytes : m_held; }

void* DecodeMemory::allocate(std::size_t bytes) {
    if (bytes > m_ceiling || !take(bytes)) return nullptr;
    auto* raw = static_cast<char*>(std::malloc(HEADER + bytes));
    if (!raw) {
        giveBack(bytes);
        return nullptr;
    }
    void* block = raw + HEADER;
    sizeOf(block) = bytes;
    return block;
}

void* DecodeMemory::reallocate(void* block, std::size_t bytes) {
    if (!block) return allocate(bytes);
    const std::size_t old = sizeOf(block);
    // Growth is counted before realloc and shrinkage after it, so a failure leaves the count
    // matching the untouched old block.
    if (bytes > old && !take(bytes - old)) return nullptr;
    auto* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - HEADER, HEADER + bytes));
    if (!raw) {
        if (bytes > old) giveBack(bytes - old);
        return nullptr;
    }
    if (bytes < old) giveBack(old - bytes);
    void* moved = raw + HEADER;
    sizeOf(moved) = bytes;
    return moved;
}

void DecodeMemory::release(void* block) {
    if (!block) return;
    giveBack(sizeOf(block));
    std::free(static_cast<char*>(block) - HEADER);
}

UsingDecodeMemory::UsingDecodeMemory(DecodeMemory& memory) : m_outer(current) { current = &memory; }

UsingDecodeMemory::~UsingDecodeMemory() { current = m_outer; }

DecodeMemory* currentDecodeMemory() { return current; }

}  // namespace fw
