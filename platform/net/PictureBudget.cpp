/*
 * Keeps a ledger of what each admitted picture request counts for, and judges requests in id
 * order. A request enters through made, gets its body through arrived, is judged by nextTurn, and
 * its decode goes out through handOut. Later changes are appended as steps rather than
 * overwritten, so a request still to be judged sees the sizes that stood when it was made. One
 * mutex guards the ledger, because picture handles may let go of their charge from other threads.
 */
#include "platform/net/PictureBudget.h"

#include <map>
#include <utility>
#include <mutex>
#include <vector>

namespace fw {

struct PictureBudget::Ledger {
    /// For the requests made after `afterRequest`, a charge counts `bytes`.
    struct Step {
        RequestId afterRequest = 0;
        std::size_t bytes = 0;
    };

    std::mutex mutex;
    std::size_t budget = 0;
    RequestId lastMade = 0;
    std::map<RequestId, std::optional<std::string>> turns;  ///< made, not yet judged: body once in
    std::map<RequestId, std::vector<Step>> charges;         ///< admitted: what each request sees

    // Steps are in rising order, so the last one below `id` wins. If request 5 declared 400 bytes
    // and was handed out at 100 when 7 was the latest made, request 7 still counts 400 and request
    // 8 counts 100.
    std::size_t standingAgainst(RequestId id) const {
        std::size_t total = 0;
        for (const auto& [charged, steps] : charges) {
            if (charged >= id) break;
            std::size_t seen = 0;
            for (const Step& step : steps)
                if (step.afterRequest < id) seen = step.bytes;
            total += seen;
        }
        return total;
    }

    /// From now on `id` counts `bytes`, for the requests made from now on.
    void recharge(RequestId id, std::size_t bytes) {
        auto it = charges.find(id);
        if (it == charges.end()) return;
        it->second.push_back({lastMade, bytes});
        forgetUnseen();
    }

    /// Drops the steps no request still to be judged can see, and the charges they all see as 0.
    void forgetUnseen() {
        // With no turn pending, the next request to be judged has an id above lastMade.
        const RequestId oldest = turns.empty() ? lastMade + 1 : turns.begin()->first;
        for (auto it = charges.begin(); it != charges.end();) {
            std::vector<Step>& steps = it->second;
            std::size_t seenByAll = 0;
            while (seenByAll + 1 < steps.size() && steps[seenByAll + 1].afterRequest < oldest) ++seenByAll;
            steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(seenByAll));
            if (steps.size() == 1 && steps[0].bytes == 0 && steps[0].afterRequest < oldest) it = charges.erase(it);
            else ++it;
        }
    }
};

/// A handed-out picture's handle: when the last copy goes, so does its charge.
struct PictureBudget::Held {
    Held(PicturePtr p, std::weak_ptr<Ledger> l, RequestId i)
        : picture(std::move(p)), ledger(std::move(l)), id(i) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        // The handle may outlive the budget, and then there is nothing left to update. Otherwise
        // `l` keeps the mutex alive until the lock is released.
        if (auto l = ledger.lock()) {
            std::lock_guard lock(l->mutex);
            l->recharge(id, 0);
        }
    }
    PicturePtr picture;
    std::weak_ptr<Ledger> ledger;
    RequestId id = 0;
};

PictureBudget::PictureBudget(std::size_t bytes) : m_ledger(std::make_shared<Ledger>()) { m_ledger->budget = bytes; }

PictureBudget::~PictureBudget() = default;

void PictureBudget::made(RequestId id) {
    std::lock_guard lock(m_ledger->mutex);
    m_ledger->turns.emplace(id, std::nullopt);
    m_ledger->lastMade = id;
}

void PictureBudget::arrived(RequestId id, std::string body) {
    std::lock_guard lock(m_ledger->mutex);
    // A body for a request already forgotten finds no turn and is dropped.
    if (auto it = m_ledger->turns.find(id); it != m_ledger->turns.end()) it->second = std::move(body);
}

void PictureBudget::forget(RequestId id) {
    std::lock_guard lock(m_ledger->mutex);
    m_ledger->turns.erase(id);
    m_ledger->recharge(id, 0);
    // Needed even when recharge found no charge: removing the oldest turn can leave steps that
    // nobody will see again.
    m_ledger->forgetUnseen();
}

std::optional<PictureBudget::Turn> PictureBudget::nextTurn() {
    Turn turn;
    {
        std::lock_guard lock(m_ledger->mutex);
        auto& turns = m_ledger->turns;
        if (turns.empty() || !turns.begin()->second) return std::nullopt;
        turn.id = turns.begin()->first;
        turn.body = std::move(*turns.begin()->second);
        turns.erase(turns.begin());
    }
    // Read outside the lock: a picture's last handle may be going meanwhile on another thread.
    const std::size_t bytes = declaredPictureBytes(turn.body);
    std::lock_guard lock(m_ledger->mutex);
    Ledger& l = *m_ledger;
    // The first test keeps the subtraction from wrapping. With a budget of 100 and 30 declared, up
    // to 70 may already stand.
    turn.admitted = bytes <= l.budget && l.standingAgainst(turn.id) <= l.budget - bytes;
    if (turn.admitted && bytes > 0) l.charges[turn.id] = {{0, bytes}};
    l.forgetUnseen();
    return turn;
}

DecodedPicture PictureBudget::handOut(RequestId id, DecodedPicture decoded) {
    std::lock_guard lock(m_ledger->mutex);
    Ledger& l = *m_ledger;
    // Without a charge, as after a cancel, the picture goes out uncounted.
    if (!l.charges.count(id)) return decoded;
    if (!decoded.picture) {
        l.recharge(id, 0);
        return decoded;
    }
    l.recharge(id, decoded.picture->rgba.size());
    auto held = std::make_shared<Held>(decoded.picture, m_ledger, id);
    // The pointer reads as the picture but shares ownership of `held`, so dropping its last copy
    // runs ~Held.
    decoded.picture = PicturePtr(held, held->picture.get());
    return decoded;
}

std::size_t PictureBudget::waiting() const {
    std::lock_guard lock(m_ledger->mutex);
    std::size_t n = 0;
    for (const auto& [id, body] : m_ledger->turns) n += body.has_value();
    return n;
}

}  // namespace fw
