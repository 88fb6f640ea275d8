#include "platform/net/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <utility>
#include <vector>

namespace fw {

namespace {

enum class Kind { Text, Picture };

/// One request on the wire. It stays at one address while curl holds a pointer to it.
struct Transfer {
    HttpClient::RequestId id = 0;
    Kind kind = Kind::Text;
    HttpClient::TextHandler onText;
    HttpClient::PictureHandler onPicture;
    CURL* easy = nullptr;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    std::string body;
    char curlError[CURL_ERROR_SIZE] = {};
};

std::size_t keepBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // A body without a length (or with a false one) is stopped here, before it is kept.
    if (n > t.maxBytes - t.body.size()) {
        t.tooLarge = true;
        return 0;  // anything short of n makes curl abort with CURLE_WRITE_ERROR
    }
    t.body.append(data, n);
    return n;
}

long toMilliseconds(double seconds) {
    // curl reads 0 as "no limit"; a limit of nothing must still be a limit.
    return std::max(1L, std::lround(seconds * 1000.0));
}

std::string tooLarge(std::size_t maxBytes) { return "larger than " + std::to_string(maxBytes) + " bytes"; }

}  // namespace

struct CurlHttpClient::Impl {
    NetSettings settings;
    CURLM* multi = nullptr;
    RequestId lastId = 0;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    // Ended requests waiting for `deliver`: each one's handler call, and the order they ended in.
    std::map<RequestId, std::function<void()>> ready;
    std::vector<RequestId> readyOrder;
    // Pictures that arrived whole and are being decoded away from the game thread (a large one
    // takes longer than a frame), and decodes whose request was cancelled meanwhile.
    struct Decoding {
        RequestId id = 0;
        PictureHandler done;
        std::future<DecodedPicture> picture;
    };
    std::vector<Decoding> decoding;
    std::vector<std::future<DecodedPicture>> abandoned;
    void collectDecoded();

    RequestId start(const std::string& url, std::unique_ptr<Transfer> t);
    bool configure(Transfer& t, const std::string& url);
    void finish(RequestId id, CURLcode result);
    void release(Transfer& t);
    void queueOutcome(Transfer& t, bool ok, std::string error);
};

CurlHttpClient::CurlHttpClient(NetSettings settings) : m_impl(std::make_unique<Impl>()) {
    // Once per process, before any handle exists; never undone, as other clients may follow.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    m_impl->settings = settings;
    if (curlReady) m_impl->multi = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& [id, t] : m_impl->transfers) m_impl->release(*t);
    if (m_impl->multi) curl_multi_cleanup(m_impl->multi);
}

HttpClient::RequestId CurlHttpClient::fetchText(const std::string& url, TextHandler done) {
    auto t = std::make_unique<Transfer>();
    t->kind = Kind::Text;
    t->onText = std::move(done);
    t->maxBytes = m_impl->settings.text.maxBytes;
    return m_impl->start(url, std::move(t));
}

HttpClient::RequestId CurlHttpClient::fetchPicture(const std::string& url, PictureHandler done) {
    auto t = std::make_unique<Transfer>();
    t->kind = Kind::Picture;
    t->onPicture = std::move(done);
    t->maxBytes = m_impl->settings.picture.maxBytes;
    return m_impl->start(url, std::move(t));
}

HttpClient::RequestId CurlHttpClient::Impl::start(const std::string& url, std::unique_ptr<Transfer> t) {
    t->id = ++lastId;
    RequestId id = t->id;
    // Refusals wait in the queue like any outcome, so a handler never runs inside a fetch call.
    if (!isWebAddress(url)) {
        queueOutcome(*t, false, "not an http or https address");
        return id;
    }
    t->easy = multi ? curl_easy_init() : nullptr;
    if (!t->easy || !configure(*t, url) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
        if (t->easy) curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        queueOutcome(*t, false, "the network library could not start the request");
        return id;
    }
    transfers.emplace(id, std::move(t));
    return id;
}

bool CurlHttpClient::Impl::configure(Transfer& t, const std::string& url) {
    const FetchLimits& limits = t.kind == Kind::Text ? settings.text : settings.picture;
    CURL* e = t.easy;
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) return false;  // an address or a scheme list curl will not take
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.curlError);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // the game's thread owns its signals
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, settings.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(limits.connectTimeoutS));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMilliseconds(limits.totalTimeoutS));
    // Refuses an announced length at once; the write callback catches the rest.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Frostwheel");
    return true;
}

void CurlHttpClient::Impl::finish(RequestId id, CURLcode result) {
    auto node = transfers.extract(id);
    if (node.empty()) return;
    Transfer& t = *node.mapped();
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) error = tooLarge(t.maxBytes);
    else if (result != CURLE_OK) error = t.curlError[0] ? t.curlError : curl_easy_strerror(result);
    else if (status >= 400) error = "HTTP " + std::to_string(status);
    release(t);
    bool ok = error.empty();
    queueOutcome(t, ok, std::move(error));
}

void CurlHttpClient::Impl::release(Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
}

void CurlHttpClient::Impl::queueOutcome(Transfer& t, bool ok, std::string error) {
    std::function<void()> call;
    if (t.kind == Kind::Text) {
        TextOutcome outcome{ok, std::move(error), ok ? std::move(t.body) : std::string()};
        call = [done = std::move(t.onText), outcome = std::move(outcome)] {
            if (done) done(outcome);
        };
    } else {
        if (ok) {
            const int fit = settings.fitPictureSide;
            decoding.push_back({t.id, std::move(t.onPicture),
                                std::async(std::launch::async, [body = std::move(t.body), fit] {
                                    return decodePicture(body, fit);
                                })});
            return;
        }
        PictureOutcome outcome{false, std::move(error), {}};
        call = [done = std::move(t.onPicture), outcome = std::move(outcome)] {
            if (done) done(outcome);
        };
    }
    ready.emplace(t.id, std::move(call));
    readyOrder.push_back(t.id);
}

void CurlHttpClient::cancel(RequestId id) {
    if (auto it = m_impl->transfers.find(id); it != m_impl->transfers.end()) {
        m_impl->release(*it->second);
        m_impl->transfers.erase(it);
        return;
    }
    m_impl->ready.erase(id);  // its place in readyOrder is skipped by deliver
    auto& d = m_impl->decoding;
    for (auto it = d.begin(); it != d.end(); ++it) {
        if (it->id != id) continue;
        // Waiting for the decoder here could hold up a frame: it finishes on its own.
        m_impl->abandoned.push_back(std::move(it->picture));
        d.erase(it);
        return;
    }
}

void CurlHttpClient::Impl::collectDecoded() {
    auto isDone = [](std::future<DecodedPicture>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    std::erase_if(abandoned, isDone);
    for (auto it = decoding.begin(); it != decoding.end();) {
        if (!isDone(it->picture)) {
            ++it;
            continue;
        }
        PictureOutcome outcome{true, "", it->picture.get()};
        ready.emplace(it->id, [done = std::move(it->done), outcome = std::move(outcome)] {
            if (done) done(outcome);
        });
        readyOrder.push_back(it->id);
        it = decoding.erase(it);
    }
}

void CurlHttpClient::pump() {
    m_impl->collectDecoded();
    if (!m_impl->multi || m_impl->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(m_impl->multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_impl->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // The message dies with its handle: read it before finishing.
        CURLcode result = msg->data.result;
        char* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) m_impl->finish(reinterpret_cast<Transfer*>(t)->id, result);
    }
    m_impl->collectDecoded();
}

void CurlHttpClient::deliver() {
    // Handlers may start, cancel or end requests, so walk a list of our own.
    std::vector<RequestId> order = std::exchange(m_impl->readyOrder, {});
    for (RequestId id : order) {
        auto node = m_impl->ready.extract(id);
        if (!node.empty()) node.mapped()();  // empty: cancelled by an earlier handler
    }
}

std::size_t CurlHttpClient::active() const { return m_impl->transfers.size() + m_impl->decoding.size(); }

bool CurlHttpClient::settle(double maxSeconds) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(std::max(0.0, maxSeconds)));
    for (;;) {
        pump();
        if (active() == 0) return true;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Short waits: curl wakes us early when a socket moves or one of its timers is due.
        const int waitMs = static_cast<int>(std::min<long long>(left, m_impl->transfers.empty() ? 5 : 50));
        curl_multi_poll(m_impl->multi, nullptr, 0, waitMs, nullptr);
    }
}

}  // namespace fw
