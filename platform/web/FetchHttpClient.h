#pragma once
// The page's HTTP client: the browser's own requests through emscripten's fetch API, behind the
// same interface as libcurl's client on the desktop.

#include <memory>

#include "platform/net/Http.h"

namespace fw {

/// Fetches http and https addresses with each kind's total time-out and body size cap; a status
/// of 400 or more is a failure. What a page cannot set is the browser's: the connect time-out and
/// the number of redirects (the browser follows up to 20, and only to addresses it may). Outcomes
/// arrive from the browser's events between frames and wait for `deliver`; pictures take their
/// turns in the picture budget (NetSettings::pictureBudgetBytes) in the order they were asked for
/// and are decoded in `deliver`, one at a time, on the one thread a page has.
class FetchHttpClient : public HttpClient {
public:
    explicit FetchHttpClient(NetSettings settings = {});
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    RequestId fetchText(const std::string& url, TextHandler done) override;
    RequestId fetchPicture(const std::string& url, PictureHandler done) override;
    /// The browser's fetch: the method, headers and body bytes as given, any status an answer,
    /// the request's total time-out and body cap. A path alone ("/api/v1/records") is the page's
    /// own server's (resolved against the page's address).
    RequestId send(const HttpRequest& request, AnswerHandler done) override;
    void cancel(RequestId id) override;
    /// Gives the pictures that arrived their turns in the budget.
    void pump() override;
    void deliver() override;
    std::size_t active() const override;
    /// A page cannot wait in real time: true only when nothing is under way already (pictures
    /// whose turn has come count as ended).
    bool settle(double maxSeconds) override;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace fw
