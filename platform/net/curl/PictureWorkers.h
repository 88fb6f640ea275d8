#pragma once
// The desktop client's picture decoding: a few threads of its own, so that a large picture never
// holds up a frame and many pictures never decode all at once.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/PictureDecoder.h"

namespace fw {

/// Decodes bodies on at most `threads` threads at once, in the order they were added. Threads
/// start as work comes, up to that number, and stay until the workers are destroyed. Every call
/// comes from one thread (the game's).
class PictureWorkers {
public:
    using Id = std::uint64_t;
    using Decode = std::function<DecodedPicture(const std::string& body)>;

    PictureWorkers(int threads, Decode decode);
    /// Drops what still waits and waits for the decodes under way.
    ~PictureWorkers();
    PictureWorkers(const PictureWorkers&) = delete;
    PictureWorkers& operator=(const PictureWorkers&) = delete;

    void add(Id id, std::string body);
    /// Drops `id`: at once if it still waits; a decode under way ends unheard (its memory is in use
    /// until then, see `decodingDropped`). Unknown ids are ignored.
    void drop(Id id);
    /// The decodes that ended since the last call, in the order they ended (dropped ones left out).
    std::vector<std::pair<Id, DecodedPicture>> takeFinished();
    /// True while a dropped decode is still under way.
    bool decodingDropped() const;

private:
    void work();

    const int m_threads;
    const Decode m_decode;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::deque<std::pair<Id, std::string>> m_waiting;
    std::set<Id> m_decoding;
    std::set<Id> m_dropped;  ///< of m_decoding
    std::vector<std::pair<Id, DecodedPicture>> m_finished;
    std::vector<std::thread> m_pool;
};

}  // namespace fw
