#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/Main.h"
#include "code/custom_contact_listener.h"
#include "platform/core/JsonWriter.h"

namespace fw {

namespace {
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
    collectTexts(*m_root, "", out);
    return out;
}

std::string Main::dumpJson(long tickCount) const {
    JsonWriter j;
    j.beginObject();
    j.field("tick", tickCount);
    j.field("rootFrame", m_rootFrame);
    // class-level state
    j.field("STAGEWIDTH", MainShared::STAGEWIDTH).field("STAGEHEIGHT", MainShared::STAGEHEIGHT);
    j.field("STAGEWIDTHScale", s.STAGEWIDTHScale).field("STAGEHEIGHTScale", s.STAGEHEIGHTScale);
    j.field("STAGEOFFSETTO0", s.STAGEOFFSETTO0).field("rescaleRatio", s.rescaleRatio);
    j.field("gameName", s.gameName).field("TYPE_DEVICE", s.TYPE_DEVICE).field("TYPE_CATEGORY", s.TYPE_CATEGORY);
    j.field("TRACK_ID", s.TRACK_ID).field("soundOn", s.soundOn).field("currentLevel", s.currentLevel);
    j.field("difficultyMod", s.difficultyMod).field("gameStarted", s.gameStarted).field("gameOver", s.gameOver);
    j.field("levelPass", s.levelPass).field("isUp", s.isUp).field("isDown", s.isDown).field("isLeft", s.isLeft);
    j.field("isRight", s.isRight).field("spacePress", s.spacePress);
    j.field("dinamicObjects", static_cast<int>(s.dinamicObjects.size()));
    j.field("currentCar", s.currentCar).field("fallNr", s.fallNr).field("showInstr", s.showInstr);
    j.field("bigAdContainerOn", s.bigAdContainerOn).field("bgDifference", s.bgDifference);
    j.key("isInAir");
    if (s.contact_listener) j.value(s.contact_listener->isInAir());
    else j.null();
    // state of the game root
    j.field("world_scale", world_scale).field("timeStep", timeStep);
    j.field("velocityIterations", velocityIterations).field("positionIterations", positionIterations);
    j.field("totalLevels", totalLevels).field("selectableLevel", selectableLevel).field("done", done);
    j.key("playerSpeed").beginArray();
    for (double v : playerSpeed) j.value(v);
    j.endArray();
    j.field("nointernetscreenStartLevel", nointernetscreenStartLevel).field("stageFocus", stageFocus);
    j.field("pauseGame", pauseGame).field("exitScreenPop", exitScreenPop).field("initialTime", initialTime);
    j.field("gameTime", gameTime).field("timeBeforEndScreen", timeBeforEndScreen).field("result", result);
    j.field("mesaj", mesaj).field("canShowResults", canShowResults).field("idleSndIsPlaying", idleSndIsPlaying);
    j.field("isAcc", isAcc).field("soundisplaying", soundisplaying).field("pauseMusicPosition", pauseMusicPosition);
    j.field("controlPress", controlPress).field("frameRate", m_platform.host.frameRate());
    j.field("raceRunning", raceRunning());

    // The game's own sound channels as it holds them.
    j.key("sound").beginObject();
    auto channel = [&](const char* name, const std::shared_ptr<SoundChannel>& ch) {
        j.key(name).beginObject();
        j.field("playing", ch && ch->playing());
        j.field("volume", ch ? ch->volume() : 0.0).field("positionMs", ch ? ch->positionMs() : 0.0);
        j.endObject();
    };
    channel("music", musicCh);
    channel("idle", idleCh);
    channel("throttle", accCh);
    j.endObject();

    j.key("screens").beginArray();
    for (auto& ch : m_root->children()) j.value(ch->name());
    j.endArray();
    j.key("texts").beginObject();
    for (auto& [path, text] : textsSetByGame()) j.field(path, text);
    j.endObject();

    if (s.masina && s.masina->bodyB) {
        const Bike& b = *s.masina;
        physics::Vec2 p = b.bodyB->position();
        j.key("bike").beginObject();
        j.field("x", p.x).field("y", p.y).field("angle", b.bodyB->angle());
        j.field("riderDetached", b.isDead).field("rearWheelDetached", b.isDead1).field("frontWheelDetached", b.isDead2);
        j.endObject();
    }
    if (saveData) {
        j.key("progress").beginObject();
        for (const char* k : {"soundOn", "currentLevel", "selectableLevel", "difficultyMod", "done"}) {
            auto v = saveData->get(k);
            j.key(k);
            if (!v) j.null();
            else if (auto* bv = std::get_if<bool>(&*v)) j.value(*bv);
            else if (auto* dv = std::get_if<double>(&*v)) j.value(*dv);
            else j.value(std::get<std::string>(*v));
        }
        j.endObject();
    }
    j.endObject();
    return j.str();
}

}  // namespace fw
