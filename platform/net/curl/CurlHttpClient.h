#pragma once
// The HTTP client of both backends: libcurl's multi interface, moved on by `pump` once a frame on
// the game thread. No thread of its own and no curl type in sight of the caller.

#include <memory>

#include "platform/net/Http.h"

namespace fw {

/// Fetches over http and https only, with the time and size limits of each kind of request and
/// at most `maxRedirects` redirects (to http or https only). A status of 400 or more is a failure.
/// Pictures that arrived take their turns in the picture budget in the order they were asked for
/// (`pictureBudgetBytes`), and are decoded on at most `pictureDecoders` threads of the client's.
/// Handlers run only inside `deliver`, in the order the requests ended; a handler may start or
/// cancel requests. Destroying the client drops every request without calling its handler (and
/// waits for the decodes under way).
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(NetSettings settings = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    RequestId fetchText(const std::string& url, TextHandler done) override;
    RequestId fetchPicture(const std::string& url, PictureHandler done) override;
    /// Any status is an answer; the request's own limits hold, redirects as for text.
    RequestId send(const HttpRequest& request, AnswerHandler done) override;
    void cancel(RequestId id) override;
    void pump() override;
    void deliver() override;
    std::size_t active() const override;
    bool settle(double maxSeconds) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace fw
