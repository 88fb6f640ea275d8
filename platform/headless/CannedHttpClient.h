#pragma once
// An HTTP client that never touches the network: every text request gets the same canned answer
// (or fails, when there is none) and every picture fails, one frame later. The runner's default
// when no feed server is given, and the race tools' way of opening the online gate.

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
    void cancel(RequestId id) override;
    void pump() override {}
    void deliver() override;
    std::size_t active() const override { return 0; }
    bool settle(double) override { return true; }

private:
    struct Pending {
        RequestId id;
        TextHandler text;
        PictureHandler picture;
    };
    std::optional<std::string> m_answer;
    std::vector<Pending> m_pending;
    std::vector<RequestId> m_cancelled;
    RequestId m_lastId = 0;
};

}  // namespace fw
