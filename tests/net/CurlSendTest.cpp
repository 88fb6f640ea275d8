/*
 * Runs plain HTTP requests from CurlHttpClient against a RecordingServer that each test starts,
 * and compares what arrived there with what the client's handler heard. A test sets a canned reply
 * for a path, builds an HttpRequest with the server's URL and passes it to sendAndSettle, which
 * sends, settles, delivers and returns the call count with the answer. The cancel test makes those
 * calls itself, as it has to cancel between sending and settling.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/net/curl/CurlHttpClient.h"
#include "tests/net/RecordingServer.h"

namespace fw {
namespace {

using testing::CannedReply;
using testing::RecordingServer;

/// Sends one request and settles the client; what its handler heard.
struct Sent {
    // Counted rather than flagged, so that a handler called twice fails the tests as surely as one
    // not called at all.
    int calls = 0;
    HttpAnswer answer;
};

// The handler writes into the local `sent` by reference, so settling and delivering both have to
// come before the return.
Sent sendAndSettle(HttpClient& client, const HttpRequest& request) {
    Sent sent;
    client.send(request, [&](const HttpAnswer& a) {
        ++sent.calls;
        sent.answer = a;
    });
    EXPECT_TRUE(client.settle(20));
    client.deliver();
    return sent;
}

TEST(CurlSend, AMethodBodyAndHeadersArriveAsSent) {
    RecordingServer server;
    // Set without a query, yet it answers requests for "/api/v1/rides?x=1", while the recorded
    // path keeps the query.
    server.answer("/api/v1/rides", {201, "{\"ride\": 7}", {}});
    CurlHttpClient client;
    // The binary body gives its length, 8 bytes up to the newline and 7 for " binary", because a
    // plain literal would end at the zero byte after "FWR".
    struct Case {
        std::string method;
        std::string body;
        std::string contentType;
    } cases[] = {
        {"POST", std::string("FWR\0\x01\xff\r\n binary", 15), "application/octet-stream"},
        {"PUT", "{\"name\": \"Ana B\"}", "application/json"},
        {"POST", "", "application/json"},
        {"GET", "", ""},
        {"POST", std::string(200 * 1024, 'r'), "application/octet-stream"},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.url = server.url("/api/v1/rides?x=1");
        request.body = c.body;
        request.contentType = c.contentType;
        request.headers = {{"Authorization", "Bearer 0a1b.c2d3"}, {"X-Frostwheel", "yes"}};
        Sent sent = sendAndSettle(client, request);
        ASSERT_EQ(sent.calls, 1) << c.method;
        EXPECT_TRUE(sent.answer.answered) << sent.answer.error;
        EXPECT_EQ(sent.answer.status, 201);
        EXPECT_EQ(sent.answer.body, "{\"ride\": 7}");
        ASSERT_FALSE(server.arrived().empty());
        // One server records the requests of the whole table, so the last one is this case's.
        const testing::ArrivedRequest got = server.arrived().back();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.path, "/api/v1/rides?x=1");
        EXPECT_EQ(got.body, c.body) << c.method << " of " << c.body.size() << " bytes";
        // libcurl labels a POST body as a form unless told otherwise, so the request's own type
        // has to replace that.
        EXPECT_EQ(got.header("Content-Type"), c.contentType);
        EXPECT_EQ(got.header("Authorization"), "Bearer 0a1b.c2d3");
        EXPECT_EQ(got.header("X-Frostwheel"), "yes");
        // libcurl can add "Expect: 100-continue" to a large upload by itself, which the 200 KB
        // case would bring out.
        EXPECT_EQ(got.header("Expect"), "") << "a body is sent without waiting for a 100";
    }
}

// `answered` means that a reply came, whatever its status: a 401 or 503 is an answer just as a 200
// is.
TEST(CurlSend, RefusalsComeBackAsAnswersWithTheirStatusAndBody) {
    RecordingServer server;
    struct Case {
        int status;
        std::string body;
        std::string retryAfter;
    } cases[] = {
        {401, "{\"error\": \"unauthorised\"}", ""},
        {409, "{\"error\": \"name-taken\"}", ""},
        {422, "{\"error\": \"ride-lost\", \"reason\": \"the ride does not reach the finish\"}", ""},
        {429, "{\"error\": \"too-many-requests\"}", "17"},
        {503, "{\"error\": \"unavailable\"}", ""},
        {200, "{\"ok\": true}", ""},
    };
    CurlHttpClient client;
    for (const Case& c : cases) {
        CannedReply reply{c.status, c.body, {}};
        // Only the 429 case has this header. The 503 after it, on the same client, expects an
        // empty retryAfter, so "17" must not linger.
        if (!c.retryAfter.empty()) reply.headers.push_back({"retry-after", c.retryAfter});
        const std::string path = "/s" + std::to_string(c.status);
        server.answer(path, reply);
        HttpRequest request;
        request.method = "POST";
        request.url = server.url(path);
        request.body = "{}";
        request.contentType = "application/json";
        Sent sent = sendAndSettle(client, request);
        ASSERT_EQ(sent.calls, 1);
        EXPECT_TRUE(sent.answer.answered) << c.status << ": " << sent.answer.error;
        EXPECT_EQ(sent.answer.status, c.status);
        EXPECT_EQ(sent.answer.body, c.body);
        EXPECT_EQ(sent.answer.retryAfter, c.retryAfter);
    }
}

TEST(CurlSend, NoAnswerIsAFailureThatWasNotAnswered) {
    RecordingServer server;
    server.answer("/quiet", CannedReply{200, "", {}, true});
    CurlHttpClient client;
    HttpRequest quiet;
    quiet.method = "POST";
    quiet.url = server.url("/quiet");
    quiet.body = "ride";
    quiet.limits = {2, 1, 1024};
    // Copied once the limits are set, so all three requests share them.
    HttpRequest closed = quiet;
    {
        RecordingServer gone;  // a port nobody listens on once it is stopped
        closed.url = gone.url("/api/v1/rides");
    }
    HttpRequest notWeb = quiet;
    // libcurl can read file URLs itself, so the client has to refuse the scheme, and still tell
    // the handler.
    notWeb.url = "file:///etc/passwd";
    for (const HttpRequest& request : {quiet, closed, notWeb}) {
        Sent sent = sendAndSettle(client, request);
        ASSERT_EQ(sent.calls, 1) << request.url;
        EXPECT_FALSE(sent.answer.answered) << request.url;
        EXPECT_EQ(sent.answer.status, 0);
        EXPECT_FALSE(sent.answer.error.empty());
        EXPECT_TRUE(sent.answer.body.empty());
    }
}

TEST(CurlSend, TheRequestsOwnSizeLimitHolds) {
    RecordingServer server;
    server.answer("/big", {200, std::string(4096, 'x'), {}});
    CurlHttpClient client;
    HttpRequest request;
    request.url = server.url("/big");
    // One byte below the 4096-byte body. The second round sets exactly 4096 and passes, so the
    // limit is inclusive.
    request.limits.maxBytes = 4095;
    Sent over = sendAndSettle(client, request);
    EXPECT_FALSE(over.answer.answered);
    EXPECT_NE(over.answer.error.find("larger than 4095"), std::string::npos) << over.answer.error;
    request.limits.maxBytes = 4096;
    Sent fits = sendAndSettle(client, request);
    EXPECT_TRUE(fits.answer.answered) << fits.answer.error;
    EXPECT_EQ(fits.answer.body.size(), 4096u);
}

TEST(CurlSend, ACancelledRequestIsNeverHeard) {
    RecordingServer server;
    server.answer("/r", {201, "{}", {}});
    CurlHttpClient client;
    HttpRequest request;
    request.method = "POST";
    request.url = server.url("/r");
    int calls = 0;
    HttpClient::RequestId id = client.send(request, [&](const HttpAnswer&) { ++calls; });
    EXPECT_NE(id, 0u);
    client.cancel(id);
    // Settling has to succeed although the cancelled request will not reach its handler.
    EXPECT_TRUE(client.settle(5));
    client.deliver();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace fw
