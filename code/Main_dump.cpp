/*
 * Writes the game's present state as one JSON object and changes none of it. dumpJson drives the
 * order: plain fields under flat names first, then nested objects for sound, texts, bike, stored
 * progress and replay. textsSetByGame and writePromotions walk the clip tree below m_root for what
 * is on display. The one JsonWriter is passed along by reference, so each helper must close what
 * it opens before it returns.
 */
#include <array>
#include <type_traits>

#include "code/Bike.h"
#include "code/Main.h"
#include "code/custom_contact_listener.h"
#include "platform/core/JsonWriter.h"

namespace fw {

namespace {
// Walks depth first and joins names with dots: a text "label" inside "menu" comes out as
// "menu.label". A clip that yields no row of its own is still descended into, since its children
// may hold texts.
void collectTexts(const Clip& clip, const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out) {
    for (auto& ch : clip.children()) {
        std::string p = prefix.empty() ? ch->name() : prefix + "." + ch->name();
        if (ch->kind() == Clip::Kind::Text && ch->textSetByGame()) out.emplace_back(p, ch->text());
        collectTexts(*ch, p, out);
    }
}
}  // namespace

std::vector<std::pair<std::string, std::string>> Main::textsSetByGame() const {
    std::vector<std::pair<std::string, std::string>> out;
    // The empty prefix keeps the root's own name out of the paths, so they start at its direct
    // children.
    collectTexts(*m_root, "", out);
    return out;
}

// The more callback runs last, while the outer object is still open: it has to add key and value
// pairs and leave that object open for the endObject here.
std::string Main::dumpJson(long tickCount, const std::function<void(JsonWriter&)>& more) const {
    JsonWriter j;
    j.beginObject();
    j.field("tick", tickCount);
    j.field("rootFrame", m_rootFrame);
    // Each group's fields under their own flat names.
    auto field = [&j](const char* name, const auto& value) {
        // The array of four doubles is written element by element; other types go to j.field.
        // decay_t is needed because value is a const reference, and without it the comparison
        // would never match.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::array<double, 4>>) {
            j.key(name).beginArray();
            for (double v : value) j.value(v);
            j.endArray();
        } else {
            j.field(name, value);
        }
    };
    const MainShared& s = m_shared;
    field("STAGEWIDTH", RunConfig::STAGEWIDTH), field("STAGEHEIGHT", RunConfig::STAGEHEIGHT);
    field("STAGEWIDTHScale", s.run.STAGEWIDTHScale), field("STAGEHEIGHTScale", s.run.STAGEHEIGHTScale);
    field("STAGEOFFSETTO0", s.run.STAGEOFFSETTO0), field("rescaleRatio", s.run.rescaleRatio);
    field("gameName", s.run.gameName), field("TYPE_DEVICE", s.run.TYPE_DEVICE), field("TYPE_CATEGORY", s.run.TYPE_CATEGORY);
    field("TRACK_ID", s.run.TRACK_ID), field("soundOn", s.soundOn), field("currentLevel", s.currentLevel);
    field("difficultyMod", s.difficultyMod);
    s.raceFlags.eachField(field);
    s.controls.eachField(field);
    field("dinamicObjects", static_cast<int>(s.race.dinamicObjects.size()));
    field("currentCar", s.currentCar), field("showInstr", s.showInstr);
    const PromotionPanel* panel = promotionPanel();
    // With no panel the && stops before isOpen and the field is false.
    field("bigAdContainerOn", panel && panel->isOpen()), field("bgDifference", s.bgDifference);
    j.key("isInAir");
    // Null tells "no contact listener" apart from a bike that is on the ground.
    if (m_contactListener) j.value(m_contactListener->isInAir());
    else j.null();

    settings.eachField(field);
    progress.eachField(field);
    field("saveProblem", saveProblem);
    lifecycle.eachField(field);
    raceState.eachField(field);
    outcome.eachField(field);
    audio.eachField(field);
    m_ads.state().eachField(field);
    field("controlPress", controlPress), field("frameRate", m_platform.host.frameRate());
    j.field("raceRunning", raceRunning());

    // The game's own sound channels as it holds them.
    j.key("sound").beginObject();
    // A channel that is not held still gets its three fields, as false, 0 and 0, so a reader finds
    // the same shape either way.
    auto channel = [&](const char* name, const std::shared_ptr<SoundChannel>& ch) {
        j.key(name).beginObject();
        j.field("playing", ch && ch->playing());
        j.field("volume", ch ? ch->volume() : 0.0).field("positionMs", ch ? ch->positionMs() : 0.0);
        j.endObject();
    };
    channel("music", audio.musicCh);
    channel("idle", audio.idleCh);
    channel("throttle", audio.accCh);
    j.endObject();

    writePromotions(j);

    j.key("screens").beginArray();
    // Direct children of the root only, in child order; deeper clips show up through the texts.
    for (auto& ch : m_root->children()) j.value(ch->name());
    j.endArray();
    j.key("texts").beginObject();
    for (auto& [path, text] : textsSetByGame()) j.field(path, text);
    j.endObject();

    // The bike key is left out altogether, not set to null, when there is no bike or it has no
    // bodyB.
    if (m_shared.race.masina && m_shared.race.masina->bodyB) {
        const Bike& b = *m_shared.race.masina;
        physics::Vec2 p = b.bodyB->position();
        j.key("bike").beginObject();
        j.field("x", p.x).field("y", p.y).field("angle", b.bodyB->angle());
        j.field("riderDetached", b.isDead).field("rearWheelDetached", b.isDead1).field("frontWheelDetached", b.isDead2);
        j.endObject();
    }
    // Read from saveData by key, so these can differ from the live soundOn, currentLevel and
    // difficultyMod written above. A key with no stored value becomes null.
    if (saveData) {
        j.key("progress").beginObject();
        for (const char* k : {"soundOn", "currentLevel", "selectableLevel", "difficultyMod", "done"}) {
            auto v = saveData->get(k);
            j.key(k);
            // After the null, bool and double cases the value must be a string: std::get throws on
            // any other alternative.
            if (!v) j.null();
            else if (auto* bv = std::get_if<bool>(&*v)) j.value(*bv);
            else if (auto* dv = std::get_if<double>(&*v)) j.value(*dv);
            else j.value(std::get<std::string>(*v));
        }
        j.endObject();
    }
    m_bestRides->writeState(j, static_cast<int>(m_shared.currentLevel));
    j.key("replay");
    if (m_replay) {
        // Indexed by the numeric value of m_replay->from, so value 2 reads "win". The names must
        // keep the enumerators' order, and a new enumerator needs its name here or the index runs
        // past the end.
        static constexpr const char* ORIGINS[] = {"title", "levelSelect", "win", "congratulations"};
        j.beginObject();
        j.field("level", static_cast<double>(m_replay->ride.level));
        j.field("tick", static_cast<double>(m_replay->player.played()));
        j.field("ticks", static_cast<double>(m_replay->ride.ticks));
        j.field("from", std::string(ORIGINS[static_cast<int>(m_replay->from)]));
        j.endObject();
    } else {
        j.null();
    }
    j.field("rideMessage", rideMessage());
    writeRecords(j);
    if (more) more(j);
    j.endObject();
    return j.str();
}

void Main::writePromotions(JsonWriter& j) const {
    // The cast gives null both for no panel and for one that does not implement PromotionState;
    // either way promotionPanel is false and no panel state follows.
    auto* panel = dynamic_cast<const PromotionState*>(promotionPanel());
    j.field("promotionPanel", panel != nullptr);
    if (panel) panel->writeState(j);
    // The small boxes of the screens on show, in display order.
    j.key("smallPromotions").beginArray();
    // A std::function, because the lambda calls itself by name, which one declared with auto could
    // not do in its own initialiser.
    std::function<void(const Clip&)> visit = [&](const Clip& clip) {
        for (auto& ch : clip.children()) {
            if (auto* box = dynamic_cast<const PromotionState*>(ch->behaviour()); box && ch->onStage()) {
                j.beginObject().field("path", ch->path());
                box->writeState(j);
                j.endObject();
            }
            // Children are visited even when the clip itself is no box or is off stage.
            visit(*ch);
        }
    };
    visit(*m_root);
    j.endArray();
    auto list = [&](const char* name, const std::vector<std::string>& addresses) {
        j.key(name).beginArray();
        for (const std::string& a : addresses) j.value(a);
        j.endArray();
    };
    list("openedLinks", links.opened);
    list("refusedLinks", links.refused);
}

}  // namespace fw
