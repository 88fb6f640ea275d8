#pragma once
// The decoded-picture memory an HTTP client lets its pictures hold together, shared out among its
// picture requests in the order they were made, whatever order their bodies arrive in and their
// decodes end in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/PictureDecoder.h"

namespace fw {

/// Each picture request takes one turn, in the order the requests were made: when its body has
/// arrived and every earlier request has had its turn or ended without a body. It is charged the
/// bytes its header declares (width x height x 4, nothing for content without such a header) and
/// admitted when they fit in the budget beside the charges standing against it; otherwise it is
/// refused, and is not decoded. Standing against a request are the earlier admitted ones, each at
/// its declared size -- unless before this request was made its picture had been handed out (it
/// then counts at the size it was handed out at, after scaling to fit) or it had been let go (its
/// last handle gone, its request cancelled, or its content found not to decode: then it counts
/// nothing). A verdict therefore depends on the requests, their headers and what the game did
/// between them, never on timing. And as a picture only shrinks once admitted (declared size,
/// scaled, gone), each request sees every earlier one at no less than it will hold from then on:
/// the pictures admitted never hold more than the budget together.
/// Called from one thread; a handed-out picture's last handle may go on any thread.
class PictureBudget {
public:
    using RequestId = std::uint64_t;

    explicit PictureBudget(std::size_t bytes);
    ~PictureBudget();
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    /// A picture request was made. Ids rise from one request to the next.
    void made(RequestId id);
    /// The whole body of `id` arrived: it waits for its turn.
    void arrived(RequestId id, std::string body);
    /// `id` is done with: if its turn has not come it takes none (it ended without a body, or was
    /// cancelled); if it was admitted, it is let go (cancelled). Unknown ids are ignored.
    void forget(RequestId id);

    struct Turn {
        RequestId id = 0;
        std::string body;
        bool admitted = false;
    };
    /// The next request whose turn has come, judged; nullopt while the oldest request still waits
    /// for its body.
    std::optional<Turn> nextTurn();

    /// What `id`'s decode gave, as it goes to the game: a picture now counts at its own size for as
    /// long as a handle to it lives; no picture lets the charge go.
    DecodedPicture handOut(RequestId id, DecodedPicture decoded);

    /// Requests whose body has arrived and whose turn has not come.
    std::size_t waiting() const;

    /// What a refused picture's outcome says, the same in every client.
    static std::string refusal(std::size_t budgetBytes) {
        return "refused: past the picture budget of " + std::to_string(budgetBytes) + " bytes";
    }

private:
    struct Ledger;
    struct Held;
    std::shared_ptr<Ledger> m_ledger;  // shared with the handles of the pictures handed out
};

}  // namespace fw
