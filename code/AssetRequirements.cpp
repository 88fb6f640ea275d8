/*
 * Names the art and sounds the game needs and checks the props its levels place. The first two
 * functions only build lists for a caller to check; requireLevelProps walks the catalog itself and
 * throws AssetError. It relies on the first list to report a level class that is absent, and
 * passes over such a level.
 */
#include "code/AssetRequirements.h"

#include <algorithm>
#include <string>

#include "code/LevelStore.h"
#include "code/Obiect.h"

namespace fw {

// Each entry is a class, the paths of children it must have and, where it matters, a frame count.
// A dot in a path steps down into a child, so "diffbtns.easy" is easy inside diffbtns.
std::vector<Catalog::Requirement> gameAssetRequirements() {
    std::vector<Catalog::Requirement> req = {
        {"preloaderScreen", {"loadingLogo", "preloaderBar"}},
        {"TitleScreen", {"playTitle", "moreg"}},
        {"Instructions", {"playInstr", "moreg"}},
        {"SelectLevel",
         {"playSelectLvl", "moreg", "prevBtn", "nextBtn", "diffbtns.easy", "diffbtns.normal", "diffbtns.selected",
          "containerHolder.zone1", "containerHolder.zone2", "ghostBtn", "watchBtn"}},
        {"Win", {"nextLevel", "moreg", "time", "best", "newBest", "medal", "watchBtn"}},
        {"Congratulations", {"playAgain", "moreg", "best", "newBest", "medal", "watchBtn"}},
        {"Lost", {"restart", "moreg", "mesaj"}},
        {"NoInternetScreen", {"playMenuNoInternet"}},
        {"Pauza", {"restarted", "meniu", "moreg"}},
        {"ExitPopup", {"yesBtn", "noBtn"}},
        {"Interfata", {"level", "time", "trickanim.trick.trickname", "pauseBtn", "reset", "soundBtn"}},
        {"ScreenControl", {"Jump", "upPedal", "downPedal", "accPedal", "backPedal"}},
        {"ScreenControl2", {"Jump", "acc", "back", "instructions.backward", "instructions.forward"}},
        {"Motocicleta0",
         {"body", "body2", "body3", "body4", "wheel1", "wheel2", "backJoint", "frontJoint", "suspensieSpateSus"}},
        {"CorpMotocicleta0", {}},
        {"WheelFront", {}, 2},
        {"WheelBack", {}, 2},
        {"Corp", {}, 2},
        {"SuspensieFata0", {}},
        {"SuspensieSpate0", {}},
        {"Background", {}},
        {"BackgroundF", {}},
        {"checkPoint", {}},
        {"FxShard", {}},
        {"FxFlash", {}},
        {"FxDrop", {}},
        {"FxSplash", {}},
        {"FxPuff", {}},
        {"FxFlake", {}},
        {"mobileBigAd", {"container.bg", "container.openBtn", "container.closeBtn", "container.container.ad"}},
        {"mobileSmallAd", {"adHolder", "frame"}},
        {"Medal", {}, 3},
        {"TileMedal", {}, 3},
        {"GhostSwitch", {}, 2},
        {"ReplaySign", {}},
        {"RideMessage", {"text"}},
    };
    // Every level has its tile on the level grid and its level clip.
    auto selectLevel = std::find_if(req.begin(), req.end(), [](auto& r) { return r.className == "SelectLevel"; });
    // A reference into an element of req: the tiles must be added before the level classes below,
    // whose push_back may move the elements and leave it dangling. The search result is used
    // unchecked, so the table has to keep its "SelectLevel" entry.
    std::vector<std::string>& tiles = selectLevel->childPaths;
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n) {
        // For n = 3 this requires containerHolder.zone1.level3.levelNr and
        // containerHolder.zone1.level3.lacat.
        std::string tile = "containerHolder.zone1.level" + std::to_string(n);
        tiles.push_back(tile + ".levelNr");
        tiles.push_back(tile + ".lacat");
    }
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n)
        req.push_back({"Level" + std::to_string(n), {"bg", "carPosition1"}});
    return req;
}

std::vector<std::string> gameSoundRequirements() {
    return {"Music", "Idle", "Acc", "ButtonS", "Jump", "CrashOm", "Crash"};
}

// Stops at the first bad marker, with the level's file, class and marker in the message.
void requireLevelProps(const Catalog& catalog) {
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n) {
        const ClipClass* level = catalog.clipClass("Level" + std::to_string(n));
        if (!level) continue;  // named by the requirements above
        for (const ClipElement& el : level->elements) {
            if (el.type != ClipElement::Type::Child) continue;
            std::string propClass;
            // The checkpoint marker matches by its whole name, the prop markers by their first
            // three letters, case included. A name shorter than three letters simply does not
            // match.
            if (el.name == "checkPointPoz") propClass = "checkPoint";
            else if (el.name.compare(0, 3, "poz") == 0) {
                propClass = PropMarker::parse(el.name).className;
                // An empty class name here means the marker could not be parsed. It has to be
                // caught now, since the check below takes an empty name for a child that is no
                // marker.
                if (propClass.empty())
                    throw AssetError(level->file + ": class '" + level->name + "' has a prop marker '" + el.name +
                                     "' that is not poz + shape letter + two density digits + class");
            }
            // Ordinary children such as "bg" or "carPosition1" arrive with propClass still empty
            // and pass.
            if (!propClass.empty() && !catalog.hasClass(propClass))
                throw AssetError(level->file + ": class '" + level->name + "' marker '" + el.name +
                                 "' names prop class '" + propClass + "', which is missing");
        }
    }
}

}  // namespace fw
