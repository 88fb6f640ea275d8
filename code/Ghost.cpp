/*
 * Records a ride as poses per tick, packs it into a byte string and back, and replays it as a
 * translucent bike. Ticks go in through add, encode writes them after a fixed header, and decode
 * rebuilds a ride only after checking that header against the exact length. GhostRider then owns a
 * ride and moves its clips to the poses of the tick that show is asked for.
 */
#include "code/Ghost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fw {

namespace {
constexpr char MAGIC[8] = {'F', 'W', 'G', 'H', 'O', 'S', 'T', '1'};
// Magic, parts a tick, tick count and race time: 24 bytes in all, at offsets 0, 8, 12 and 16,
// which decode reads by number.
constexpr std::size_t HEADER_BYTES = sizeof(MAGIC) + 4 + 4 + 8;
constexpr std::size_t POSE_BYTES = 4 + 4 + 2;

void putBytes(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The caller must have checked the length. Going through unsigned char keeps a byte such as 0xff
// from sign-extending over the higher ones.
std::uint64_t getBytes(const std::string& in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

/// The bytes of one value read as another of the same size (std::bit_cast, which the browser
/// build's standard library does not have yet).
template <typename To, typename From>
To sameBits(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

/// Degrees as a signed 16-bit fraction of a turn (about 0.0055 degrees a step).
std::int16_t turnFraction(float degrees) {
    // 270 degrees wraps to -90, a quarter turn back, and is stored as -16384.
    double turns = std::remainder(static_cast<double>(degrees), 360.0) / 360.0;  // [-0.5, 0.5]
    long v = std::lround(turns * 65536.0);
    // Half a turn gives 32768, one more than a signed 16-bit value holds, so it is kept as 32767,
    // about 179.995 degrees.
    return static_cast<std::int16_t>(std::clamp(v, -32768L, 32767L));
}
}  // namespace

void GhostRide::add(const Tick& tick) {
    if (m_tooLong) return;
    if (m_ticks.size() >= MAX_TICKS) {
        // The flag stays set, so later ticks are ignored instead of starting a new ride from
        // mid-race.
        m_tooLong = true;
        m_ticks.clear();
        m_ticks.shrink_to_fit();
        return;
    }
    m_ticks.push_back(tick);
}

const GhostRide::Tick& GhostRide::at(std::size_t index) const {
    static const Tick none{};
    // An empty ride has no last tick to fall back on, and size() - 1 would wrap round.
    if (m_ticks.empty()) return none;
    return m_ticks[std::min(index, m_ticks.size() - 1)];
}

std::string GhostRide::encode() const {
    std::string out(MAGIC, sizeof(MAGIC));
    out.reserve(HEADER_BYTES + m_ticks.size() * PARTS * POSE_BYTES);
    putBytes(out, PARTS, 4);
    putBytes(out, m_ticks.size(), 4);
    putBytes(out, sameBits<std::uint64_t>(timeMs), 8);
    for (const Tick& tick : m_ticks) {
        for (const GhostPose& p : tick) {
            putBytes(out, sameBits<std::uint32_t>(p.x), 4);
            putBytes(out, sameBits<std::uint32_t>(p.y), 4);
            putBytes(out, static_cast<std::uint16_t>(turnFraction(p.rotation)), 2);
        }
    }
    return out;
}

std::optional<GhostRide> GhostRide::decode(const std::string& bytes, std::string* problem) {
    auto fail = [problem](std::string why) -> std::optional<GhostRide> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (bytes.size() < HEADER_BYTES || std::memcmp(bytes.data(), MAGIC, sizeof(MAGIC)) != 0)
        return fail("not a recorded ride");
    const std::uint64_t parts = getBytes(bytes, 8, 4), ticks = getBytes(bytes, 12, 4);
    const double timeMs = sameBits<double>(getBytes(bytes, 16, 8));
    if (parts != PARTS) return fail("holds " + std::to_string(parts) + " parts a tick, not " + std::to_string(PARTS));
    if (ticks == 0 || ticks > MAX_TICKS) return fail("holds " + std::to_string(ticks) + " ticks");
    if (!std::isfinite(timeMs) || timeMs <= 0) return fail("has no usable race time");
    // With the tick count capped above, the product cannot overflow, and an exact length keeps the
    // reads below inside the string: two ticks need 24 + 2 * 60 = 144 bytes.
    if (bytes.size() != HEADER_BYTES + ticks * PARTS * POSE_BYTES)
        return fail("is " + std::to_string(bytes.size()) + " bytes long, not " +
                    std::to_string(HEADER_BYTES + ticks * PARTS * POSE_BYTES));
    GhostRide ride;
    ride.timeMs = timeMs;
    ride.m_ticks.resize(ticks);
    std::size_t at = HEADER_BYTES;
    for (Tick& tick : ride.m_ticks) {
        for (GhostPose& p : tick) {
            p.x = sameBits<float>(static_cast<std::uint32_t>(getBytes(bytes, at, 4)));
            p.y = sameBits<float>(static_cast<std::uint32_t>(getBytes(bytes, at + 4, 4)));
            // The 16 bits are taken as signed again: 0xC000 becomes -16384, which gives -90
            // degrees.
            auto turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(getBytes(bytes, at + 8, 2)));
            p.rotation = static_cast<float>(turn * 360.0 / 65536.0);
            at += POSE_BYTES;
            // A pose far off any level would only send the renderer somewhere absurd.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e6f || std::fabs(p.y) > 1e6f)
                return fail("has a pose off the level");
        }
    }
    return ride;
}

GhostRider::GhostRider(GhostRide ride, const Catalog& catalog, Clip& levelContainer, const Clip* below,
                       const std::array<std::string, GhostRide::PARTS>& classes)
    : m_ride(std::move(ride)), m_holder(Clip::create("ghost")) {
    m_holder->setAlpha(ALPHA);
    m_holder->setMouseEnabled(false);
    m_holder->setMouseChildren(false);
    for (std::size_t i = 0; i < GhostRide::PARTS; ++i) {
        m_parts[i] = catalog.make(classes[i]);
        m_parts[i]->setName(classes[i]);
        // Like the bike's own parts, nothing shows until the first tick places it.
        m_parts[i]->markUnplaced();
        m_holder->addChild(m_parts[i]);
    }
    const auto& kids = levelContainer.children();
    // Inserting at the index of `below` pushes that clip up one place, so the ghost lies under it;
    // if it is not found, the index is the child count, above the other children.
    auto it = std::find_if(kids.begin(), kids.end(), [below](const Clip::Ptr& c) { return c.get() == below; });
    levelContainer.addChildAt(m_holder, static_cast<std::size_t>(it - kids.begin()));
}

GhostRider::~GhostRider() { m_holder->removeFromParent(); }

void GhostRider::show(std::size_t tick) {
    if (m_ride.ticks() == 0) return;
    // Race ticks count from 1 and stored ones from 0: in a ride of 100 ticks, tick 1 shows index 0
    // and tick 150 shows index 99. As m_shown starts at 0, the placed() test is what lets the
    // first call draw index 0.
    const std::size_t index = tick == 0 ? 0 : std::min(tick - 1, m_ride.ticks() - 1);
    // Past the end of the ride the ghost stands where it finished: nothing more to draw.
    if (index == m_shown && m_parts[0]->placed()) return;
    m_shown = index;
    const GhostRide::Tick& poses = m_ride.at(index);
    for (std::size_t i = 0; i < GhostRide::PARTS; ++i) {
        const bool wheel = i == GhostRide::FRONT_WHEEL || i == GhostRide::REAR_WHEEL;
        m_parts[i]->place(poses[i].x, poses[i].y, wheel ? 0 : poses[i].rotation);
    }
}

}  // namespace fw
