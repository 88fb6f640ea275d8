#include "platform/web/FetchHttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <utility>

#include "platform/net/PictureBudget.h"

extern "C" {
void fw_js_send(unsigned token, const char* method, const char* url, const char* headers, const unsigned char* body,
                int bodyLength, int timeoutMs, int maxBytes);
void fw_js_cancel_send(unsigned token);
}

namespace fw {

namespace {
enum class Kind { Text, Picture, Answer };

/// Requests of `send` under way in the browser, by the token the page's side knows them by,
/// across every client (the page answers through one C function).
struct SendsInFlight {
    FetchHttpClient::Impl* owner = nullptr;
    HttpClient::RequestId id = 0;
    HttpClient::AnswerHandler done;
};
std::map<unsigned, SendsInFlight> g_sends;
unsigned g_lastToken = 0;

bool oneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }
}  // namespace

struct FetchHttpClient::Impl {
    struct Request {
        Impl* owner = nullptr;
        RequestId id = 0;
        Kind kind = Kind::Text;
        FetchLimits limits;
        TextHandler onText;
        PictureHandler onPicture;
        emscripten_fetch_t* fetch = nullptr;
        /// Set while this client itself closes the fetch: the error handler that closing calls
        /// is then not an outcome.
        bool closing = false;
        std::string tooLarge;
    };
    struct Ended {
        RequestId id = 0;
        Kind kind = Kind::Text;
        bool ok = false;
        std::string error;
        std::string body;
        TextHandler onText;
        PictureHandler onPicture;
        bool refused = false;  ///< a picture the budget turned away: not decoded
        AnswerHandler onAnswer;
        HttpAnswer answer;
    };

    explicit Impl(const NetSettings& s) : settings(s), budget(s.pictureBudgetBytes) {}

    NetSettings settings;
    RequestId nextId = 1;
    std::map<RequestId, std::unique_ptr<Request>> running;
    std::deque<Ended> ended;
    std::deque<Ended> delivering;  ///< the outcomes `deliver` is handing on
    // Pictures that arrived whole wait for their turn in the budget, in the order they were asked
    // for; they are decoded at delivery, one at a time.
    PictureBudget budget;
    std::map<RequestId, PictureHandler> arrivedPictures;
    std::map<RequestId, unsigned> sends;  ///< `send` requests under way, and their tokens

    void answered(RequestId id, AnswerHandler done, HttpAnswer answer) {
        sends.erase(id);
        Ended e;
        e.id = id;
        e.kind = Kind::Answer;
        e.onAnswer = std::move(done);
        e.answer = std::move(answer);
        ended.push_back(std::move(e));
    }

    RequestId start(const std::string& url, Kind kind, TextHandler text, PictureHandler picture) {
        auto r = std::make_unique<Request>();
        r->owner = this;
        r->id = nextId++;
        r->kind = kind;
        r->limits = kind == Kind::Text ? settings.text : settings.picture;
        r->onText = std::move(text);
        r->onPicture = std::move(picture);
        const RequestId id = r->id;
        if (kind == Kind::Picture) budget.made(id);
        if (!isWebAddress(url)) {
            finish(*r, false, "refused: not an http or https address (" + printableLink(url) + ")", {});
            return id;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(r->limits.totalTimeoutS * 1000);
        attr.userData = r.get();
        attr.onsuccess = &Impl::onSuccess;
        attr.onerror = &Impl::onError;
        attr.onprogress = &Impl::onProgress;
        Request* raw = r.get();
        running.emplace(id, std::move(r));
        raw->fetch = emscripten_fetch(&attr, url.c_str());
        return id;
    }

    /// Queues the outcome and forgets the request (the caller closes its fetch, if any). A picture
    /// that arrived waits for its turn in the budget instead.
    void finish(Request& r, bool ok, std::string error, std::string body) {
        if (r.kind == Kind::Picture && ok) {
            budget.arrived(r.id, std::move(body));
            arrivedPictures.emplace(r.id, std::move(r.onPicture));
            return;
        }
        if (r.kind == Kind::Picture) budget.forget(r.id);
        ended.push_back({r.id, r.kind, ok, std::move(error), std::move(body), std::move(r.onText), std::move(r.onPicture),
                         false, {}, {}});
    }

    /// Moves the pictures whose turn has come into the outcomes, in the order they were asked for.
    void judgePictures() {
        while (std::optional<PictureBudget::Turn> turn = budget.nextTurn()) {
            auto node = arrivedPictures.extract(turn->id);
            if (node.empty()) continue;
            std::string error, body;
            if (turn->admitted) body = std::move(turn->body);
            else error = PictureBudget::refusal(settings.pictureBudgetBytes);
            ended.push_back({turn->id, Kind::Picture, true, std::move(error), std::move(body), {}, std::move(node.mapped()),
                             !turn->admitted, {}, {}});
        }
    }

    // Does nothing without a fetch, so a second call is harmless. `closing` must be set before the
    // close call, which may run `onError` on this same request.
    void close(Request& r) {
        if (!r.fetch) return;
        r.closing = true;
        emscripten_fetch_t* f = r.fetch;
        r.fetch = nullptr;
        emscripten_fetch_close(f);
    }

    // Destroys `r`: the id is copied first because the erase needs it, and callers must not touch
    // the request afterwards.
    void end(Request& r, bool ok, std::string error, std::string body) {
        const RequestId id = r.id;
        finish(r, ok, std::move(error), std::move(body));
        close(r);
        running.erase(id);
    }

    static void onSuccess(emscripten_fetch_t* f) {
        auto* r = static_cast<Request*>(f->userData);
        if (r->closing) return;
        const std::size_t bytes = static_cast<std::size_t>(f->numBytes);
        if (bytes > r->limits.maxBytes) {
            r->owner->end(*r, false, "too large: more than " + std::to_string(r->limits.maxBytes) + " bytes", {});
            return;
        }
        // The body is copied before `end` closes the fetch, which frees `data`. The explicit
        // length keeps zero bytes inside a picture; an empty body may come with null data.
        r->owner->end(*r, true, "", std::string(f->data ? f->data : "", bytes));
    }

    static void onError(emscripten_fetch_t* f) {
        auto* r = static_cast<Request*>(f->userData);
        if (r->closing) return;
        std::string why;
        if (f->status >= 400) why = "status " + std::to_string(f->status);
        else if (f->status == 0) why = "no answer (refused, unreachable, blocked or timed out)";
        else why = "status " + std::to_string(f->status) + " " + std::string(f->statusText);
        r->owner->end(*r, false, why, {});
    }

    // The body is checked against its cap while it arrives, from what the server announced and
    // from what has come so far.
    static void onProgress(emscripten_fetch_t* f) {
        auto* r = static_cast<Request*>(f->userData);
        if (r->closing) return;
        // `totalBytes` is 0 when the server announces no length, so the running count must be
        // checked as well: with a cap of 1000, an unannounced body is dropped once 1200 bytes have
        // come.
        const std::uint64_t soFar = f->dataOffset + f->numBytes;
        if (f->totalBytes > r->limits.maxBytes || soFar > r->limits.maxBytes)
            r->owner->end(*r, false, "too large: more than " + std::to_string(r->limits.maxBytes) + " bytes", {});
    }
};

FetchHttpClient::FetchHttpClient(NetSettings settings) : m_impl(std::make_unique<Impl>(settings)) {}

FetchHttpClient::~FetchHttpClient() {
    for (auto& [id, r] : m_impl->running) m_impl->close(*r);
    for (auto& [id, token] : m_impl->sends) {
        fw_js_cancel_send(token);
        g_sends.erase(token);
    }
}

HttpClient::RequestId FetchHttpClient::fetchText(const std::string& url, TextHandler done) {
    return m_impl->start(url, Kind::Text, std::move(done), {});
}

HttpClient::RequestId FetchHttpClient::send(const HttpRequest& request, AnswerHandler done) {
    Impl& m = *m_impl;
    const RequestId id = m.nextId++;
    // A path alone ("/api/v1/records") is the page's own server's; the page resolves it.
    const bool pagePath = request.url.starts_with("/") && !request.url.starts_with("//");
    std::string headers;
    bool clean = oneLine(request.method) && !request.method.empty() && oneLine(request.contentType);
    if (!request.contentType.empty()) headers += "Content-Type: " + request.contentType + "\n";
    for (const auto& [name, value] : request.headers) {
        clean = clean && oneLine(name) && oneLine(value) && name.find(':') == std::string::npos;
        headers += name + ": " + value + "\n";
    }
    if (!clean || (!pagePath && !isWebAddress(request.url))) {
        HttpAnswer refused;
        refused.error = clean ? "refused: not an http or https address (" + printableLink(request.url) + ")"
                              : "refused: a header or the method spans lines";
        m.answered(id, std::move(done), std::move(refused));
        return id;
    }
    const unsigned token = ++g_lastToken;
    g_sends[token] = {m_impl.get(), id, std::move(done)};
    m.sends[id] = token;
    fw_js_send(token, request.method.c_str(), request.url.c_str(), headers.c_str(),
               reinterpret_cast<const unsigned char*>(request.body.data()), static_cast<int>(request.body.size()),
               static_cast<int>(request.limits.totalTimeoutS * 1000), static_cast<int>(request.limits.maxBytes));
    return id;
}

HttpClient::RequestId FetchHttpClient::fetchPicture(const std::string& url, PictureHandler done) {
    return m_impl->start(url, Kind::Picture, {}, std::move(done));
}

void FetchHttpClient::cancel(RequestId id) {
    bool known = false;
    if (auto send = m_impl->sends.find(id); send != m_impl->sends.end()) {
        fw_js_cancel_send(send->second);
        g_sends.erase(send->second);
        m_impl->sends.erase(send);
        known = true;
    }
    auto it = m_impl->running.find(id);
    if (it != m_impl->running.end()) {
        m_impl->close(*it->second);
        m_impl->running.erase(it);
        known = true;
    }
    auto same = [id](const Impl::Ended& e) { return e.id == id; };
    known |= std::erase_if(m_impl->ended, same) + std::erase_if(m_impl->delivering, same) > 0;
    known |= m_impl->arrivedPictures.erase(id) > 0;
    // One already delivered is the game's: its picture counts for as long as the game keeps it.
    if (known) m_impl->budget.forget(id);
}

void FetchHttpClient::deliver() {
    // A handler may start or cancel requests: only what had ended before this call is handed
    // on, and what a handler cancels is not.
    m_impl->judgePictures();
    auto& queue = m_impl->delivering;
    queue.swap(m_impl->ended);
    while (!queue.empty()) {
        Impl::Ended e = std::move(queue.front());
        queue.pop_front();
        if (e.kind == Kind::Answer) {
            if (e.onAnswer) e.onAnswer(e.answer);
        } else if (e.kind == Kind::Text) {
            if (e.onText) e.onText(TextOutcome{e.ok, e.error, std::move(e.body)});
        } else if (e.refused) {
            if (e.onPicture) e.onPicture(PictureOutcome{true, e.error, {PictureContent::CannotDecode, nullptr}});
        } else if (e.ok) {
            DecodedPicture decoded = decodePicture(e.body, m_impl->settings.fitPictureSide);
            e.body = {};
            PictureOutcome outcome{true, "", m_impl->budget.handOut(e.id, std::move(decoded))};
            if (e.onPicture) e.onPicture(outcome);
        } else if (e.onPicture) {
            e.onPicture(PictureOutcome{false, e.error, {}});
        }
    }
}

std::size_t FetchHttpClient::active() const {
    return m_impl->running.size() + m_impl->arrivedPictures.size() + m_impl->sends.size();
}

void FetchHttpClient::pump() { m_impl->judgePictures(); }

bool FetchHttpClient::settle(double) {
    pump();
    return active() == 0;
}

}  // namespace fw

extern "C" {
/// The page's answer to a `send` (library_frostwheel.js): the body is the page's to free.
EMSCRIPTEN_KEEPALIVE void fw_web_answer(unsigned token, int answered, int status, const unsigned char* body, int bodyLength,
                                        const char* retryAfter, const char* error) {
    auto node = fw::g_sends.extract(token);
    if (node.empty()) return;  // cancelled meanwhile
    fw::HttpAnswer answer;
    answer.answered = answered != 0;
    answer.status = answered ? status : 0;
    if (answered && body && bodyLength > 0) answer.body.assign(reinterpret_cast<const char*>(body), static_cast<std::size_t>(bodyLength));
    if (answered && retryAfter) answer.retryAfter = retryAfter;
    if (!answered) answer.error = error && *error ? error : "no answer";
    fw::SendsInFlight& sent = node.mapped();
    sent.owner->answered(sent.id, std::move(sent.done), std::move(answer));
}
}
