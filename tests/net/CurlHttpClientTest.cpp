/*
 * Runs CurlHttpClient against a local test server and checks what its callers get to hear. A fetch
 * call starts a request and returns its id, pump or settle moves the transfers along, and only
 * deliver runs the handlers, so each test keeps to that order. Heard records the calls of a text
 * handler, and QuietListener shows whether an address that must not be contacted was contacted
 * after all. The tests use one server through the fixture, which clears its log before each of
 * them.
 */
#include "platform/net/curl/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/net/NetServer.h"
#include "tests/net/RecordingServer.h"

namespace fw {
namespace {

using Clock = std::chrono::steady_clock;

// An empty part is found in any text, so a case with no expected wording passes this check
// whatever the error says.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The steady clock does not jump when the system time is set, so the time limits in these tests
// hold.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

/// What one text handler heard.
struct Heard {
    int calls = 0;
    TextOutcome outcome;
    // The handler keeps a pointer to this object. A Heard must therefore stay where it is, and
    // outlive every deliver that could still call the handler.
    HttpClient::TextHandler handler() {
        return [this](const TextOutcome& o) {
            ++calls;
            outcome = o;
        };
    }
};

/// A listening socket that never answers; tells whether anyone connected to it.
struct QuietListener {
    // Must stay declared before fd: members are initialised in declaration order, and fd's
    // initialiser passes port on, so a later reset to 0 would wipe what that call stored.
    int port = 0;
    int fd = testing::listenOnLoopback(SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, port);
    ~QuietListener() { ::close(fd); }
    // The system completes connections on a listening socket before accept is called, so asking
    // afterwards still finds one. The socket is non-blocking: with nobody waiting, accept fails at
    // once and the answer is false.
    bool knocked() {
        int c = ::accept(fd, nullptr, nullptr);
        if (c >= 0) ::close(c);
        return c >= 0;
    }
};

// The log is cleared before each test, so the tests that read it see their own requests only.
struct CurlHttpClientTest : ::testing::Test {
    testing::NetServer& net = testing::netServer();
    const testing::LocalServer& server = *net.server;
    void SetUp() override { server.clearLog(); }
};

TEST_F(CurlHttpClientTest, EndsEachRequestAsItsAddressDeserves) {
    NetSettings settings;
    // The limit is inclusive: a body of 1000 bytes arrives whole and one of 1001 is an error.
    settings.text.maxBytes = 1000;
    settings.maxRedirects = 5;
    CurlHttpClient client(settings);
    QuietListener listener;
    std::string hello = testing::HELLO_TEXT;
    struct Case {
        std::string path;
        bool ok;
        std::string errorHas;
        std::string body;
    } cases[] = {
        {"/hello.txt", true, "", hello},
        {"/missing.txt", false, "HTTP 404", ""},
        {"/status/404", false, "HTTP 404", ""},
        {"/status/503", false, "HTTP 503", ""},
        {"/big/1000", true, "", std::string(1000, 'x')},
        {"/big/1001", false, "larger than 1000 bytes", ""},
        {"/big-chunked/1000", true, "", std::string(1000, 'x')},
        {"/big-chunked/1001", false, "larger than 1000 bytes", ""},
        {"/big-chunked/50000000", false, "larger than 1000 bytes", ""},
        {"/redirect/4/hello.txt", true, "", hello},  // five redirects
        {"/redirect/5/hello.txt", false, "", ""},    // six
        // A real file behind the redirect: only the refusal of file:// keeps it out.
        {"/redirect-to/file" + (net.root / "hello.txt").string(), false, "", ""},
        {"/redirect-to/ftp:" + std::to_string(listener.port) + "/x", false, "", ""},
    };
    // Sized up front, because the handlers point at the elements and a growing vector would move
    // them.
    std::vector<Heard> heard(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) client.fetchText(server.url(cases[i].path), heard[i].handler());
    // Nothing has ended yet, since transfers only move on in pump or settle; even the quick
    // requests are still counted.
    EXPECT_EQ(client.active(), std::size(cases));

    ASSERT_TRUE(client.settle(20));
    EXPECT_EQ(client.active(), 0u);
    for (auto& h : heard) EXPECT_EQ(h.calls, 0) << "handlers run only in deliver";
    // The second call must find nothing left; the count of exactly one call below would catch a
    // repeat.
    client.deliver();
    client.deliver();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TextOutcome& o = heard[i].outcome;
        SCOPED_TRACE(c.path);
        EXPECT_EQ(heard[i].calls, 1);
        EXPECT_EQ(o.ok, c.ok) << o.error;
        if (c.ok) {
            EXPECT_EQ(o.body, c.body);
            EXPECT_EQ(o.error, "");
        } else {
            EXPECT_TRUE(contains(o.error, c.errorHas)) << o.error;
            // This is the real check for the cases without expected wording, such as the sixth
            // redirect.
            EXPECT_NE(o.error, "");
        }
    }
    // The ftp redirect points at this listener, so a client that followed it would have left a
    // connection here.
    EXPECT_FALSE(listener.knocked()) << "a redirect away from http and https was followed";
}

// The same 1500 bytes are too many for a text, limited to 1000, but fit a picture's limit of 2000.
TEST_F(CurlHttpClientTest, EachKindKeepsItsOwnSizeLimit) {
    NetSettings settings;
    settings.text.maxBytes = 1000;
    settings.picture.maxBytes = 2000;
    CurlHttpClient client(settings);
    Heard text;
    std::vector<PictureOutcome> pictures;
    client.fetchText(server.url("/big/1500"), text.handler());
    for (const char* path : {"/big/1500", "/big/2001"})
        client.fetchPicture(server.url(path), [&](const PictureOutcome& o) { pictures.push_back(o); });
    ASSERT_TRUE(client.settle(10));
    client.deliver();
    EXPECT_TRUE(contains(text.outcome.error, "larger than 1000 bytes")) << text.outcome.error;
    ASSERT_EQ(pictures.size(), 2u);
    // The two pictures may end in either order, so the successful one is put first before they are
    // told apart.
    std::sort(pictures.begin(), pictures.end(), [](auto& a, auto& b) { return a.ok > b.ok; });
    EXPECT_TRUE(pictures[0].ok) << pictures[0].error;
    // ok speaks of the transfer alone: a body that is no picture still arrives with ok set, and
    // content says what was made of it.
    EXPECT_EQ(pictures[0].decoded.content, PictureContent::NotRaster);
    EXPECT_TRUE(contains(pictures[1].error, "larger than 2000 bytes")) << pictures[1].error;
}

TEST_F(CurlHttpClientTest, NonWebAddressesFailAtDeliverWithoutContactingAnything) {
    QuietListener listener;
    // The addresses with a host name the quiet listener, so even an attempt to connect would show.
    std::string near = "127.0.0.1:" + std::to_string(listener.port);
    const std::string urls[] = {
        "file://" + (net.root / "hello.txt").string(),
        "ftp://" + near + "/hello.txt",
        "gopher://" + near + "/",
        "dict://" + near + "/",
        "javascript:alert(1)",
        "//" + near + "/hello.txt",
        "",
    };
    CurlHttpClient client;
    std::vector<Heard> heard(std::size(urls));
    int pictureCalls = 0;
    PictureOutcome picture;
    for (std::size_t i = 0; i < std::size(urls); ++i) client.fetchText(urls[i], heard[i].handler());
    client.fetchPicture(urls[0], [&](const PictureOutcome& o) {
        ++pictureCalls;
        picture = o;
    });
    // A refused request never becomes active. Its failure still waits for deliver, so a caller
    // never hears its handler from inside the fetch call.
    EXPECT_EQ(client.active(), 0u);
    client.pump();
    EXPECT_TRUE(client.settle(1));
    for (auto& h : heard) EXPECT_EQ(h.calls, 0);
    EXPECT_EQ(pictureCalls, 0);

    client.deliver();
    for (std::size_t i = 0; i < std::size(urls); ++i) {
        EXPECT_EQ(heard[i].calls, 1) << urls[i];
        EXPECT_FALSE(heard[i].outcome.ok) << urls[i];
        EXPECT_NE(heard[i].outcome.error, "") << urls[i];
        EXPECT_EQ(heard[i].outcome.body, "") << urls[i];
    }
    EXPECT_EQ(pictureCalls, 1);
    EXPECT_FALSE(picture.ok);
    EXPECT_FALSE(picture.decoded.picture);
    EXPECT_FALSE(listener.knocked());
    // Together with the listener, this shows that neither server saw any traffic.
    EXPECT_TRUE(server.log().empty());
}

TEST_F(CurlHttpClientTest, AHangingServerTimesOutWhilePumpKeepsReturning) {
    NetSettings settings;
    settings.text = {1, 1, 1000};
    CurlHttpClient client(settings);
    Heard heard;
    auto start = Clock::now();
    client.fetchText(server.url("/hang"), heard.handler());
    // The longest single call counts, not the sum: one blocking pump would stall a frame even if
    // the others were quick.
    double longestPump = 0;
    while (client.active() > 0 && secondsSince(start) < 10) {
        auto before = Clock::now();
        client.pump();
        longestPump = std::max(longestPump, secondsSince(before));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double took = secondsSince(start);
    EXPECT_EQ(client.active(), 0u);
    // The lower bound rules out a request that failed at once instead of waiting for its limit;
    // the upper one leaves room for a slow machine.
    EXPECT_GT(took, 0.8);
    EXPECT_LT(took, 5.0);
    EXPECT_LT(longestPump, 0.05) << "pump must never wait for the network";
    client.deliver();
    EXPECT_EQ(heard.calls, 1);
    EXPECT_FALSE(heard.outcome.ok);
    EXPECT_TRUE(contains(heard.outcome.error, "timed out")) << heard.outcome.error;
    // The server logged the request, so what timed out was the wait for an answer and not the
    // connecting.
    EXPECT_EQ(server.log(), std::vector<std::string>{"/hang"}) << "the connection itself was made";
}

TEST_F(CurlHttpClientTest, SettleGivesUpAtItsTimeLimit) {
    CurlHttpClient client;
    Heard heard;
    auto id = client.fetchText(server.url("/hang"), heard.handler());
    auto start = Clock::now();
    EXPECT_FALSE(client.settle(0.3));
    double took = secondsSince(start);
    EXPECT_GE(took, 0.3);
    EXPECT_LT(took, 3.0);
    // Giving up does not end the request: it stays active until it is cancelled, times out or
    // finishes.
    EXPECT_EQ(client.active(), 1u);
    client.cancel(id);
    EXPECT_EQ(client.active(), 0u);
    // With nothing active, settle succeeds even with no time to spend.
    EXPECT_TRUE(client.settle(0));
    client.deliver();
    EXPECT_EQ(heard.calls, 0);
}

// Covers each stage at which a request can be cancelled: a while in flight, b with its outcome
// queued, c refused and queued, d after it was delivered.
TEST_F(CurlHttpClientTest, CancelledRequestsAreNeverHeardFromAndIdsAreNeverReused) {
    CurlHttpClient client;
    Heard inFlight, queued, refused, kept;
    auto a = client.fetchText(server.url("/slow/200/hello.txt"), inFlight.handler());
    auto b = client.fetchText(server.url("/hello.txt"), queued.handler());
    auto c = client.fetchText("ftp://127.0.0.1/", refused.handler());
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    client.cancel(a);
    while (client.active() > 0) client.settle(5);  // b's outcome is now queued
    client.cancel(b);
    client.cancel(c);
    // Neither 0 nor 999 was handed out here; cancelling an unknown id must do nothing.
    client.cancel(0);
    client.cancel(999);
    auto d = client.fetchText(server.url("/hello.txt"), kept.handler());
    // The numbering goes on after the cancelled requests, so an old id kept by a caller cannot hit
    // a newer request.
    EXPECT_EQ(d, 4u);
    ASSERT_TRUE(client.settle(10));
    client.deliver();
    client.deliver();
    EXPECT_EQ(inFlight.calls + queued.calls + refused.calls, 0);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(kept.outcome.body, testing::HELLO_TEXT);
    client.cancel(d);  // finished: ignored
}

TEST_F(CurlHttpClientTest, HandlersMayCancelAndStartRequestsWhileDelivering) {
    CurlHttpClient client;
    HttpClient::RequestId first = 0, second = 0, later = 0, laterRefused = 0;
    std::vector<HttpClient::RequestId> heard;
    Heard laterHeard, laterRefusedHeard;
    // Whichever is delivered first cancels the other, whose outcome is already queued.
    auto cancelOther = [&](HttpClient::RequestId self, HttpClient::RequestId& other) {
        // self is copied, while other refers to the test's own variable: when the first handler is
        // built, second is still 0 and gets its id only afterwards.
        return [&, self](const TextOutcome&) {
            heard.push_back(self);
            client.cancel(other);
            // Only one handler may start the later requests, so the ids checked below stay 3 and 4
            // even if the other handler were to run as well.
            if (later) return;
            later = client.fetchText(server.url("/hello.txt"), laterHeard.handler());
            laterRefused = client.fetchText("ftp://127.0.0.1/", laterRefusedHeard.handler());
        };
    };
    first = client.fetchText(server.url("/hello.txt"), cancelOther(1, second));
    second = client.fetchText(server.url("/hello.txt"), cancelOther(2, first));
    ASSERT_TRUE(client.settle(10));
    client.deliver();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(later, 3u);
    EXPECT_EQ(laterRefused, 4u);
    // The refused request has its outcome ready at once, yet it too must wait, or a handler that
    // keeps starting requests could keep deliver from returning.
    EXPECT_EQ(laterHeard.calls + laterRefusedHeard.calls, 0) << "started during this deliver: heard at a later one";
    ASSERT_TRUE(client.settle(10));
    client.deliver();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(laterHeard.calls, 1);
    EXPECT_EQ(laterRefusedHeard.calls, 1);
    EXPECT_TRUE(laterHeard.outcome.ok) << laterHeard.outcome.error;
}

TEST_F(CurlHttpClientTest, OutcomesArriveInTheOrderTheRequestsEnded) {
    CurlHttpClient client;
    std::vector<int> order;
    auto note = [&](int which) { return [&order, which](const TextOutcome&) { order.push_back(which); }; };
    client.fetchText(server.url("/slow/400/hello.txt"), note(1));
    client.fetchText(server.url("/hello.txt"), note(2));
    client.fetchText("javascript:void(0)", note(3));  // ends here and now
    ASSERT_TRUE(client.settle(10));
    client.deliver();
    // Exactly the reverse of the starting order: 3 is refused inside its fetch call, 2 answers
    // promptly and 1 is held back by the server.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(CurlHttpClientTest, ParallelPicturesReachTheirOwnHandlers) {
    using C = PictureContent;
    // The delays make the replies end in another order than they were started, so a mix-up of
    // handlers would show in the sizes. Cases without a picture leave width and height at 0.
    struct Case {
        std::string path;
        bool ok;
        PictureContent content;
        int width = 0, height = 0;
    } cases[] = {
        {"/slow/300/png/5x4", true, C::Raster, 5, 4},
        {"/slow/200/gif", true, C::Raster, 3, 2},
        {"/jpeg", true, C::Raster, 16, 8},
        {"/slow/100/png/2x7", true, C::Raster, 2, 7},
        {"/png-truncated", true, C::CannotDecode},
        {"/svg", true, C::NotRaster},
        {"/slow/150/status/404", false, C::NotRaster},
    };
    CurlHttpClient client;
    struct Got {
        int calls = 0;
        PictureOutcome outcome;
    };
    std::vector<Got> got(std::size(cases));
    std::vector<HttpClient::RequestId> ids, delivered;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The slot is made first so that the returned id has somewhere to go. The handler looks it
        // up by index when it runs, after the vector has stopped growing.
        ids.push_back(0);
        ids[i] = client.fetchPicture(server.url(cases[i].path), [&, i](const PictureOutcome& o) {
            ++got[i].calls;
            got[i].outcome = o;
            delivered.push_back(ids[i]);
        });
    }
    // Sorted with no equal neighbours means strictly ascending, hence no id was given twice.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    ASSERT_TRUE(client.settle(20));
    client.deliver();
    // Delivery follows the order of ending, so the ids are sorted first; equality then proves that
    // each request was heard exactly once.
    std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, ids);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PictureOutcome& o = got[i].outcome;
        SCOPED_TRACE(c.path);
        EXPECT_EQ(got[i].calls, 1);
        EXPECT_EQ(o.ok, c.ok) << o.error;
        EXPECT_EQ(o.decoded.content, c.content);
        EXPECT_EQ(o.decoded.picture != nullptr, c.content == C::Raster);
        if (o.decoded.picture) {
            EXPECT_EQ(o.decoded.picture->width, c.width);
            EXPECT_EQ(o.decoded.picture->height, c.height);
        }
    }
}

TEST_F(CurlHttpClientTest, DestroyingTheClientDropsItsRequests) {
    // Declared outside the block so that they outlive the client whose handlers point at them.
    Heard hanging, quick;
    auto start = Clock::now();
    {
        CurlHttpClient client;
        client.fetchText(server.url("/hang"), hanging.handler());
        client.fetchText(server.url("/hello.txt"), quick.handler());
        // Gives the quick request time to end, so the client can go away with one outcome
        // undelivered and one transfer still hanging.
        client.settle(0.2);
    }
    EXPECT_LT(secondsSince(start), 5.0) << "the client must not wait for its transfers to end";
    EXPECT_EQ(hanging.calls + quick.calls, 0);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

TEST_F(CurlHttpClientTest, ALargePictureIsDecodedAwayFromTheFramesAndScaledToFit) {
    CurlHttpClient client;
    PictureOutcome heard;
    int calls = 0;
    client.fetchPicture(server.url("/png/4096x4096"), [&](const PictureOutcome& o) {
        ++calls;
        heard = o;
    });
    auto start = Clock::now();
    double longestPump = 0;
    // Plays the part of a frame loop: pump and deliver in every round, timed together, with 30
    // seconds as the limit for a picture that never comes.
    while (calls == 0 && secondsSince(start) < 30) {
        auto before = Clock::now();
        client.pump();
        client.deliver();
        longestPump = std::max(longestPump, secondsSince(before));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(calls, 1);
    EXPECT_TRUE(heard.ok) << heard.error;
    ASSERT_EQ(heard.decoded.content, PictureContent::Raster);
    // Both sides shrink by the same factor, from 4096 to 1024, so the picture keeps its shape.
    EXPECT_EQ(heard.decoded.picture->width, 1024);
    EXPECT_EQ(heard.decoded.picture->height, 1024);
    EXPECT_LT(longestPump, 0.05) << "a frame never waits for a picture to decode";
}

TEST_F(CurlHttpClientTest, ACancelledPictureIsNeverHeardEvenWhileItDecodes) {
    CurlHttpClient client;
    int calls = 0;
    auto id = client.fetchPicture(server.url("/png/4096x4096"), [&](const PictureOutcome&) { ++calls; });
    // Until the transfer ends it is on the wire; then it decodes; cancel it in between or before.
    auto start = Clock::now();
    while (client.active() > 0 && secondsSince(start) < 5) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (secondsSince(start) > 0.5) break;
    }
    // Wherever the request stands after that half second, on the wire, decoding or queued, the
    // cancel must silence it and leave nothing active.
    client.cancel(id);
    EXPECT_EQ(client.active(), 0u);
    // Gives a decode still running the chance to hand in its result late; deliver must then have
    // nothing to pass on.
    EXPECT_TRUE(client.settle(10));
    client.deliver();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace fw
