#pragma once
// The user data of a race body: its graphic, its body tag (`name`) and group tag (`nume`), and
// the per-body fields the contact rules read and write. Contacts are told apart by these texts,
// so each text is named once below and used by name everywhere.

#include <deque>
#include <string>
#include <string_view>

#include "platform/display/Clip.h"
#include "platform/physics/Physics.h"

namespace fw {

namespace tags {
inline constexpr std::string_view FRONT_WHEEL = "RoataF";
inline constexpr std::string_view BACK_WHEEL = "RoataB";
inline constexpr std::string_view WHEEL_GROUP = "Roata";  ///< group tag of both wheels
inline constexpr std::string_view CHASSIS = "Masina";
inline constexpr std::string_view RIDER = "Corp";  ///< also the rider's group tag
inline constexpr std::string_view HEAD = "Cap";
inline constexpr std::string_view GROUND_SENSOR = "Air";
inline constexpr std::string_view OTHER_PART = "Alte";  ///< group tag of the fork and swing arm
inline constexpr std::string_view HIDDEN_LINK = "null";  ///< a suspension link without a graphic
inline constexpr std::string_view TERRAIN = "terrain";
inline constexpr std::string_view HAZARD = "death";
inline constexpr std::string_view FINISH = "finish";
inline constexpr std::string_view PROP = "object";
inline constexpr std::string_view CHECKPOINT = "checkPoint";
}  // namespace tags

struct BodyTag {
    Clip::Ptr graphic;  ///< shown clip, or an empty clip that is never shown
    std::string name;
    std::string nume;
    bool hit = false;
    double life = 1;
    bool finished = false;
    physics::Vec2 capat1, capat2;

    bool isWheel() const { return name == tags::FRONT_WHEEL || name == tags::BACK_WHEEL; }

    static BodyTag* of(const physics::Body* body) {
        return body ? static_cast<BodyTag*>(body->userData()) : nullptr;
    }
};

/// The one owner of a race's body tags: the bodies hold their addresses, which never move while
/// the pool lives; `clear` comes only after the bodies are gone.
class BodyTagPool {
public:
    /// A new tag; a missing graphic becomes an empty clip that is never shown.
    BodyTag& add(Clip::Ptr graphic, std::string_view name, std::string_view nume = "") {
        BodyTag& tag = m_tags.emplace_back();
        tag.graphic = graphic ? std::move(graphic) : Clip::create();
        tag.name = name;
        tag.nume = nume;
        return tag;
    }
    std::size_t size() const { return m_tags.size(); }
    void clear() { m_tags.clear(); }

private:
    std::deque<BodyTag> m_tags;
};

}  // namespace fw
