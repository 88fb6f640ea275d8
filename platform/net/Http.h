#pragma once
// What the game asks of the network: fetch an address as text or as a picture, and hear the
// outcome later, on the game thread, in any order. The game never sees the HTTP library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/PictureDecoder.h"

namespace fw {

/// Limits of one kind of request. A body larger than `maxBytes` is a failure, found while it is
/// still arriving.
struct FetchLimits {
    double connectTimeoutS = 5;
    double totalTimeoutS = 15;
    std::size_t maxBytes = 512 * 1024;
};

struct NetSettings {
    FetchLimits text{5, 15, 512 * 1024};
    FetchLimits picture{5, 30, 8 * 1024 * 1024};
    int maxRedirects = 5;
    /// Pictures are shown at most about 930 pixels wide (the panel on a 1080p screen): a larger
    /// one is scaled down on arrival to fit this side.
    int fitPictureSide = 1024;
    /// The most decoded picture memory (width x height x 4 bytes a picture) that a client's
    /// pictures hold together, shared out in the order the requests were made (PictureBudget has
    /// the rules): a picture that would pass it is refused as CannotDecode, without being decoded.
    /// One picture of the largest size (MAX_PICTURE_SIDE square) takes 64 MiB, so keep it at that or
    /// more; the default leaves about fifty panel-sized pictures beside one of those.
    std::size_t pictureBudgetBytes = 96 * 1024 * 1024;
    /// Pictures decoded at once, each with its codec's working memory besides its pixels (a few
    /// rows for a PNG, up to 12 bytes a pixel for a JPEG). The desktop decodes on this many
    /// threads; a page decodes one at a time on its only thread.
    int pictureDecoders = 2;
};

struct TextOutcome {
    bool ok = false;     ///< the whole body arrived with a status below 400
    std::string error;   ///< why not, when not ok (time-out, status 404, too large, refused scheme...)
    std::string body;
};

struct PictureOutcome {
    bool ok = false;     ///< the whole body arrived with a status below 400
    std::string error;   ///< why not, when not ok; why a picture that arrived was refused, when one was
    DecodedPicture decoded;  ///< how the body sorted (meaningful when ok)
};

/// One request of any method, with its own headers, body and limits (the records server's calls).
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;         ///< sent as is (none for an empty body on GET)
    std::string contentType;  ///< the body's Content-Type; none when empty
    std::vector<std::pair<std::string, std::string>> headers;
    FetchLimits limits{5, 10, 256 * 1024};
};

/// How a request ended. Any status the server sent counts as answered: a 409 or a 429 is an
/// answer the caller reads; a time-out, a refused connection or a body over the limit is not.
struct HttpAnswer {
    bool answered = false;   ///< a whole answer arrived (any status)
    int status = 0;          ///< its status, when answered
    std::string body;        ///< its body, when answered
    std::string error;       ///< why not, when not answered
    std::string retryAfter;  ///< the answer's Retry-After header, as sent ("" without one)
};

class HttpClient {
public:
    using RequestId = std::uint64_t;
    using TextHandler = std::function<void(const TextOutcome&)>;
    using PictureHandler = std::function<void(const PictureOutcome&)>;
    using AnswerHandler = std::function<void(const HttpAnswer&)>;

    virtual ~HttpClient() = default;
    /// Starts a GET. Only http and https addresses are fetched; any other completes as a failure
    /// (at the next `deliver`, never inside this call). Ids are never 0.
    virtual RequestId fetchText(const std::string& url, TextHandler done) = 0;
    virtual RequestId fetchPicture(const std::string& url, PictureHandler done) = 0;
    /// Starts `request`; `done` hears its answer at a later `deliver`, as fetchText's handlers
    /// do (the same address rules, the same cancelling). The default sends a plain GET through
    /// fetchText (a status of 400 or more is then no answer) and fails any other request.
    virtual RequestId send(const HttpRequest& request, AnswerHandler done);
    /// Drops a request: its handler is never called. Unknown or finished ids are ignored (a picture
    /// already handed out stays the game's, and counts in the budget while a handle to it lives).
    virtual void cancel(RequestId id) = 0;
    /// Moves the transfers on without blocking and queues the outcomes of those that ended.
    virtual void pump() = 0;
    /// Calls the handlers of the queued outcomes (the game thread, once a frame, after `pump`).
    virtual void deliver() = 0;
    /// Requests started and not yet ended (queued outcomes not counted).
    virtual std::size_t active() const = 0;
    /// Pumps, waiting in real time, until nothing is active or `maxSeconds` have passed; true
    /// when nothing is active. Outcomes stay queued for the next `deliver`.
    virtual bool settle(double maxSeconds) = 0;
};

/// True for the addresses the game may fetch or hand to a browser: http and https (any case),
/// something after the "//", and no space or control character anywhere.
bool isWebAddress(std::string_view url);
/// True for a store address in one piece: "market://..." or "itms-apps://..." with something
/// after it and no space or control character.
bool isStoreAddress(std::string_view url);
/// `url` fit for one line of a log: control characters replaced, very long addresses cut.
std::string printableLink(std::string_view url);

}  // namespace fw
