/*
 * Requests are only queued here; their handlers run later, from `deliver`. Each entry has one
 * handler slot filled, which tells `deliver` what outcome to build, and all three kinds share one
 * id counter. A reply to `send` is fixed when the request is made, a text outcome only at
 * delivery.
 */
#include "platform/headless/CannedHttpClient.h"

#include <algorithm>

namespace fw {

HttpClient::RequestId CannedHttpClient::fetchText(const std::string&, TextHandler done) {
    m_pending.push_back({++m_lastId, std::move(done), {}, {}, {}});
    return m_lastId;
}

HttpClient::RequestId CannedHttpClient::fetchPicture(const std::string&, PictureHandler done) {
    m_pending.push_back({++m_lastId, {}, std::move(done), {}, {}});
    return m_lastId;
}

std::string CannedHttpClient::pathOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    const std::size_t start = url.find('/', scheme + 3);
    if (start == std::string::npos) return "/";
    return url.substr(start, url.find_first_of("?#", start) - start);
}

HttpAnswer CannedHttpClient::answer(int status, std::string body, std::string retryAfter) {
    HttpAnswer a;
    a.answered = true;
    a.status = status;
    a.body = std::move(body);
    a.retryAfter = std::move(retryAfter);
    return a;
}

HttpClient::RequestId CannedHttpClient::send(const HttpRequest& request, AnswerHandler done) {
    m_sent.push_back(request);
    // The answer is chosen now, in the order the requests were made.
    HttpAnswer reply;
    reply.error = "offline";
    const std::string path = pathOf(request.url);
    if (!isWebAddress(request.url)) {
        reply.error = "not an http or https address";
    } else if (auto q = m_queued.find(path); q != m_queued.end() && !q->second.empty()) {
        reply = std::move(q->second.front());
        // The emptied queue stays in the map, so the check above tests for empty to let the
        // standing answer take over.
        q->second.pop_front();
    } else if (auto s = m_standing.find(path); s != m_standing.end()) {
        reply = s->second;
    }
    m_pending.push_back({++m_lastId, {}, {}, std::move(done), std::move(reply)});
    return m_lastId;
}

void CannedHttpClient::cancel(RequestId id) {
    std::erase_if(m_pending, [id](const Pending& p) { return p.id == id; });
    // Erasing misses entries that `deliver` has already taken out; the noted id lets its loop skip
    // them.
    m_cancelled.push_back(id);
}

void CannedHttpClient::deliver() {
    std::vector<Pending> due;
    // Handlers may send or cancel while this runs; their changes go to the emptied `m_pending`, so
    // new requests wait for the next call.
    due.swap(m_pending);
    m_cancelled.clear();
    for (Pending& p : due) {
        // A handler before this one may have cancelled it.
        if (std::find(m_cancelled.begin(), m_cancelled.end(), p.id) != m_cancelled.end()) continue;
        if (p.answer) {
            p.answer(p.reply);
        } else if (p.text) {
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
