#include "platform/net/curl/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string_view>
#include <map>
#include <utility>
#include <vector>

#include "platform/net/PictureBudget.h"
#include "platform/net/curl/PictureWorkers.h"

namespace fw {

namespace {

enum class Kind { Text, Picture, Answer };

/// One request on the wire. It stays at one address while curl holds a pointer to it.
struct Transfer {
    HttpClient::RequestId id = 0;
    Kind kind = Kind::Text;
    HttpClient::TextHandler onText;
    HttpClient::PictureHandler onPicture;
    HttpClient::AnswerHandler onAnswer;
    CURL* easy = nullptr;
    FetchLimits limits;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    std::string body;
    char curlError[CURL_ERROR_SIZE] = {};
    // What a general request sends and hears besides the body.
    HttpRequest request;
    curl_slist* headerList = nullptr;
    std::string retryAfter;
    long status = 0;
};

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

/// Keeps the Retry-After of the last answer (a redirect's headers are not the answer's).
std::size_t keepHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) t.retryAfter.clear();
    if (auto colon = line.find(':'); colon != std::string_view::npos && sameNoCase(trimmed(line.substr(0, colon)), "Retry-After"))
        t.retryAfter = std::string(trimmed(line.substr(colon + 1)).substr(0, 64));
    return size * count;
}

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
    explicit Impl(const NetSettings& s)
        : settings(s),
          budget(s.pictureBudgetBytes),
          workers(s.pictureDecoders, [fit = s.fitPictureSide](const std::string& body) {
              return decodePicture(body, fit);
          }) {}

    NetSettings settings;
    CURLM* multi = nullptr;
    RequestId lastId = 0;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    // Ended requests waiting for `deliver`: each one's handler call, and the order they ended in.
    std::map<RequestId, std::function<void()>> ready;
    std::vector<RequestId> readyOrder;
    // Pictures that arrived whole: they wait for their turn in the budget, then are decoded away
    // from the game thread (a large one takes longer than a frame), a few at a time.
    PictureBudget budget;
    PictureWorkers workers;
    std::map<RequestId, PictureHandler> pictures;  ///< past the wire, not yet ready
    void judgePictures();
    void collectDecoded();
    void queueReady(RequestId id, std::function<void()> call);

    RequestId start(const std::string& url, std::unique_ptr<Transfer> t);
    bool configure(Transfer& t, const std::string& url);
    bool configureRequest(Transfer& t);
    void finish(RequestId id, CURLcode result);
    void release(Transfer& t);
    void queueOutcome(Transfer& t, bool ok, std::string error);
};

CurlHttpClient::CurlHttpClient(NetSettings settings) : m_impl(std::make_unique<Impl>(settings)) {
    // Once per process, before any handle exists; never undone, as other clients may follow.
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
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
    t->limits = m_impl->settings.text;
    t->maxBytes = t->limits.maxBytes;
    return m_impl->start(url, std::move(t));
}

HttpClient::RequestId CurlHttpClient::fetchPicture(const std::string& url, PictureHandler done) {
    auto t = std::make_unique<Transfer>();
    t->kind = Kind::Picture;
    t->onPicture = std::move(done);
    t->limits = m_impl->settings.picture;
    t->maxBytes = t->limits.maxBytes;
    return m_impl->start(url, std::move(t));
}

HttpClient::RequestId CurlHttpClient::send(const HttpRequest& request, AnswerHandler done) {
    auto t = std::make_unique<Transfer>();
    t->kind = Kind::Answer;
    t->onAnswer = std::move(done);
    t->limits = request.limits;
    t->maxBytes = request.limits.maxBytes;
    t->request = request;
    const std::string url = request.url;
    return m_impl->start(url, std::move(t));
}

HttpClient::RequestId CurlHttpClient::Impl::start(const std::string& url, std::unique_ptr<Transfer> t) {
    t->id = ++lastId;
    RequestId id = t->id;
    if (t->kind == Kind::Picture) budget.made(id);
    // Refusals wait in the queue like any outcome, so a handler never runs inside a fetch call.
    if (!isWebAddress(url)) {
        queueOutcome(*t, false, "not an http or https address");
        return id;
    }
    t->easy = multi ? curl_easy_init() : nullptr;
    if (!t->easy || !configure(*t, url) || curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
        if (t->easy) curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        curl_slist_free_all(t->headerList);
        t->headerList = nullptr;
        queueOutcome(*t, false, "the network library could not start the request");
        return id;
    }
    transfers.emplace(id, std::move(t));
    return id;
}

bool CurlHttpClient::Impl::configure(Transfer& t, const std::string& url) {
    const FetchLimits& limits = t.limits;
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
    return t.kind != Kind::Answer || configureRequest(t);
}

bool CurlHttpClient::Impl::configureRequest(Transfer& t) {
    CURL* e = t.easy;
    const HttpRequest& r = t.request;
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, keepHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    bool ok = true;
    if (r.method == "POST" || !r.body.empty()) {
        // The body stays in the transfer, which outlives the handle.
        ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data()) == CURLE_OK;
    }
    // A redirect would repeat a POST or PUT as a GET somewhere else: such a request is answered
    // by its first server, whatever that says.
    if (r.method != "GET" && r.method != "HEAD") curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    if (r.method == "HEAD") ok = ok && curl_easy_setopt(e, CURLOPT_NOBODY, 1L) == CURLE_OK;
    else if (r.method != "GET" && r.method != "POST")
        ok = ok && curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str()) == CURLE_OK;
    // Without a body curl would send its own form type; with "Expect:" it never waits for a 100.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    if (list && !r.contentType.empty()) list = curl_slist_append(list, ("Content-Type: " + r.contentType).c_str());
    for (const auto& [name, value] : r.headers) {
        if (!list) break;
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    t.headerList = list;
    return ok && list && curl_easy_setopt(e, CURLOPT_HTTPHEADER, list) == CURLE_OK;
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
    else if (status >= 400 && t.kind != Kind::Answer) error = "HTTP " + std::to_string(status);
    release(t);
    bool ok = error.empty();
    t.status = status;
    queueOutcome(t, ok, std::move(error));
}

void CurlHttpClient::Impl::release(Transfer& t) {
    if (!t.easy) return;
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
}

void CurlHttpClient::Impl::queueOutcome(Transfer& t, bool ok, std::string error) {
    std::function<void()> call;
    if (t.kind == Kind::Answer) {
        HttpAnswer answer;
        answer.answered = ok;
        if (ok) {
            answer.status = static_cast<int>(t.status);
            answer.body = std::move(t.body);
            answer.retryAfter = std::move(t.retryAfter);
        } else {
            answer.error = std::move(error);
        }
        call = [done = std::move(t.onAnswer), answer = std::move(answer)] {
            if (done) done(answer);
        };
    } else if (t.kind == Kind::Text) {
        TextOutcome outcome{ok, std::move(error), ok ? std::move(t.body) : std::string()};
        call = [done = std::move(t.onText), outcome = std::move(outcome)] {
            if (done) done(outcome);
        };
    } else {
        if (ok) {
            budget.arrived(t.id, std::move(t.body));
            pictures.emplace(t.id, std::move(t.onPicture));
            return;
        }
        budget.forget(t.id);
        PictureOutcome outcome{false, std::move(error), {}};
        call = [done = std::move(t.onPicture), outcome = std::move(outcome)] {
            if (done) done(outcome);
        };
    }
    queueReady(t.id, std::move(call));
}

void CurlHttpClient::Impl::queueReady(RequestId id, std::function<void()> call) {
    ready.emplace(id, std::move(call));
    readyOrder.push_back(id);
}

void CurlHttpClient::cancel(RequestId id) {
    Impl& m = *m_impl;
    if (auto it = m.transfers.find(id); it != m.transfers.end()) {
        m.release(*it->second);
        m.transfers.erase(it);
        m.budget.forget(id);
        return;
    }
    // A decoded picture waiting for `deliver` still holds its charge; one past the wire may be
    // waiting for its turn or being decoded. The ready entry's place in readyOrder is skipped.
    const bool known = m.ready.erase(id) + m.pictures.erase(id) > 0;
    if (!known) return;  // ended and heard: its picture, if any, is the game's now
    m.workers.drop(id);
    m.budget.forget(id);
}

void CurlHttpClient::Impl::judgePictures() {
    // A cancelled decode still holds its memory: no picture is let in beside it until it ends.
    if (workers.decodingDropped()) return;
    while (std::optional<PictureBudget::Turn> turn = budget.nextTurn()) {
        if (turn->admitted) {
            workers.add(turn->id, std::move(turn->body));
            continue;
        }
        auto node = pictures.extract(turn->id);
        if (node.empty()) continue;
        PictureOutcome refused{true, PictureBudget::refusal(settings.pictureBudgetBytes),
                               {PictureContent::CannotDecode, nullptr}};
        queueReady(turn->id, [done = std::move(node.mapped()), refused = std::move(refused)] {
            if (done) done(refused);
        });
    }
}

void CurlHttpClient::Impl::collectDecoded() {
    for (auto& finished : workers.takeFinished()) {
        const RequestId id = finished.first;
        auto node = pictures.extract(id);
        if (node.empty()) continue;
        // The picture joins the budget's ledger as the game gets it, not before.
        queueReady(id, [this, id, done = std::move(node.mapped()), decoded = std::move(finished.second)]() mutable {
            PictureOutcome outcome{true, "", budget.handOut(id, std::move(decoded))};
            if (done) done(outcome);
        });
    }
}

void CurlHttpClient::pump() {
    m_impl->collectDecoded();
    m_impl->judgePictures();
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
    m_impl->judgePictures();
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

std::size_t CurlHttpClient::active() const { return m_impl->transfers.size() + m_impl->pictures.size(); }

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
