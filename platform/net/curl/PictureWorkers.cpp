/*
 * Decodes pictures on a pool of threads that share their state under one mutex. A body enters
 * through add, waits in a queue, is decoded by work with the lock released, and its picture stays
 * in m_finished until takeFinished empties that list. An id can thus be in three places, and drop
 * looks in each.
 */
#include "platform/net/curl/PictureWorkers.h"

#include <algorithm>

namespace fw {

PictureWorkers::PictureWorkers(int threads, Decode decode)
    : m_threads(std::max(1, threads)), m_decode(std::move(decode)) {}

PictureWorkers::~PictureWorkers() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_pool) t.join();
}

void PictureWorkers::add(Id id, std::string body) {
    {
        std::lock_guard lock(m_mutex);
        m_waiting.emplace_back(id, std::move(body));
        // A new thread only when every one there is has work already.
        const std::size_t busy = m_decoding.size() + m_waiting.size();
        // With one decode under way and this body queued, busy is 2 against a pool of 1, so a
        // second thread starts; an idle first thread would make busy 1 and start none.
        if (m_pool.size() < static_cast<std::size_t>(m_threads) && busy > m_pool.size())
            m_pool.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
}

void PictureWorkers::drop(Id id) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_waiting, [id](const auto& job) { return job.first == id; });
    std::erase_if(m_finished, [id](const auto& done) { return done.first == id; });
    // Marked only while decoding, so work is sure to erase the mark; a mark for an unknown id
    // would keep decodingDropped true.
    if (m_decoding.count(id)) m_dropped.insert(id);
}

std::vector<std::pair<PictureWorkers::Id, DecodedPicture>> PictureWorkers::takeFinished() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, {});
}

bool PictureWorkers::decodingDropped() const {
    std::lock_guard lock(m_mutex);
    return !m_dropped.empty();
}

void PictureWorkers::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping) return;
        auto [id, body] = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_decoding.insert(id);
        lock.unlock();
        DecodedPicture decoded = m_decode(body);
        body = {};
        lock.lock();
        m_decoding.erase(id);
        if (m_dropped.erase(id)) continue;  // its picture goes here, off the game thread
        m_finished.emplace_back(id, std::move(decoded));
    }
}

}  // namespace fw
