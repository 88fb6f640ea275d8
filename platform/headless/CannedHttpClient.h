#pragma once
// An HTTP client that never touches the network: every text request gets the same canned answer
// (or fails, when there is none) and every picture fails, one frame later. The runner's default
// when no feed server is given, and the race tools' way of opening the online gate. Requests sent
// with `send` get the answers a test scripted for their path, and are kept for it to read.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Http.h"

namespace fw {

class CannedHttpClient : public HttpClient {
public:
    /// Without an answer the client is offline.
    explicit CannedHttpClient(std::optional<std::string> textAnswer = std::nullopt)
        : m_answer(std::move(textAnswer)) {}

    RequestId fetchText(const std::string& url, TextHandler done) override;
    RequestId fetchPicture(const std::string& url, PictureHandler done) override;
    /// Answered at the next `deliver` with the first answer queued for the address's path (the
    /// part after the host, without the query), else its standing answer, else not at all (a
    /// failure: "offline"). Non-web addresses always fail.
    RequestId send(const HttpRequest& request, AnswerHandler done) override;
    void cancel(RequestId id) override;
    void pump() override {}
    void deliver() override;
    std::size_t active() const override { return 0; }
    bool settle(double) override { return true; }

    /// The next request to `path` gets `answer` (answers to one path are given in queue order).
    void queueAnswer(const std::string& path, HttpAnswer answer) { m_queued[path].push_back(std::move(answer)); }
    /// Every request to `path` that finds nothing queued gets `answer`.
    void standingAnswer(const std::string& path, HttpAnswer answer) { m_standing[path] = std::move(answer); }
    /// No standing answers and nothing queued: every request fails from now on.
    void clearAnswers() {
        m_queued.clear();
        m_standing.clear();
    }
    /// An answer of that status and body, as a server would send it.
    static HttpAnswer answer(int status, std::string body = {}, std::string retryAfter = {});
    /// The requests `send` was given, oldest first, and the path each one went to.
    const std::vector<HttpRequest>& sent() const { return m_sent; }
    static std::string pathOf(const std::string& url);

private:
    struct Pending {
        RequestId id;
        TextHandler text;
        PictureHandler picture;
        AnswerHandler answer;
        HttpAnswer reply;
    };
    std::optional<std::string> m_answer;
    std::vector<Pending> m_pending;
    std::vector<RequestId> m_cancelled;
    std::map<std::string, std::deque<HttpAnswer>> m_queued;
    std::map<std::string, HttpAnswer> m_standing;
    std::vector<HttpRequest> m_sent;
    RequestId m_lastId = 0;
};

}  // namespace fw
