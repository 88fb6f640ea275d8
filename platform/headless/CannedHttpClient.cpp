/*
 * Queues each fetch with its handler and answers the whole queue at the next deliver(), so a
 * handler never runs inside the call that made its request.
 */
#include "platform/headless/CannedHttpClient.h"

#include <algorithm>

namespace fw {

HttpClient::RequestId CannedHttpClient::fetchText(const std::string&, TextHandler done) {
    m_pending.push_back({++m_lastId, std::move(done), {}});
    return m_lastId;
}

HttpClient::RequestId CannedHttpClient::fetchPicture(const std::string&, PictureHandler done) {
    m_pending.push_back({++m_lastId, {}, std::move(done)});
    return m_lastId;
}

void CannedHttpClient::cancel(RequestId id) {
    std::erase_if(m_pending, [id](const Pending& p) { return p.id == id; });
    m_cancelled.push_back(id);
}

void CannedHttpClient::deliver() {
    std::vector<Pending> due;
    // Swapping the queue out lets handlers start new fetches without disturbing the loop; those
    // wait for the next deliver().
    due.swap(m_pending);
    // Requests cancelled before this pass have already left the queue, so only ids that handlers
    // cancel during it matter.
    m_cancelled.clear();
    for (Pending& p : due) {
        // A handler before this one may have cancelled it.
        if (std::find(m_cancelled.begin(), m_cancelled.end(), p.id) != m_cancelled.end()) continue;
        if (p.text) {
            TextOutcome o;
            o.ok = m_answer.has_value();
            if (o.ok) o.body = *m_answer;
            else o.error = "offline";
            p.text(o);
        } else if (p.picture) {
            PictureOutcome o;
            o.error = "offline";
            p.picture(o);
        }
    }
}

}  // namespace fw
