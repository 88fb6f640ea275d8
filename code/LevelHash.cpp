#include "code/LevelHash.h"

#include <cstring>
#include <string>

#include "code/LevelStore.h"
#include "platform/core/Sha256.h"

namespace fw {

namespace {

/// The hash reads numbers by their bits and texts with their length, so no two different
/// levels can be read as the same bytes.
struct HashInput {
    Sha256 sha;
    void number(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        sha.update(bytes, sizeof bytes);
    }
    void text(std::string_view s) {
        number(static_cast<double>(s.size()));
        sha.update(s);
    }
};

/// The markers the race reads from a level's clip (Main::buildLevelLayers and the race start).
bool isRaceMarker(const std::string& name) {
    return name.rfind("carPosition", 0) == 0 || name == "checkPointPoz" || name.rfind("poz", 0) == 0;
}

}  // namespace

LevelHash levelHash(const Catalog& catalog, int level) {
    HashInput in;
    in.text("frostwheel level");
    const auto records = LevelStore::level(level);
    in.number(static_cast<double>(records.size()));
    for (const LevelRecord& r : records) {
        in.text(r.type);
        in.text(r.name);
        for (double v : {r.x, r.y, r.width, r.height, r.rotation}) in.number(v);
        in.number(r.sensor ? 1 : 0);
    }
    const std::string levelClass = "Level" + std::to_string(level);
    if (catalog.hasClass(levelClass)) {
        Clip::Ptr markers = catalog.make(levelClass);
        for (const Clip::Ptr& m : markers->children()) {
            if (!isRaceMarker(m->name())) continue;
            in.text(m->name());
            for (double v : {m->x(), m->y(), m->width(), m->height()}) in.number(v);
        }
    }
    return in.sha.finish();
}

std::vector<LevelHash> levelHashes(const Catalog& catalog, int levels) {
    std::vector<LevelHash> hashes;
    for (int level = 1; level <= levels; ++level) hashes.push_back(levelHash(catalog, level));
    return hashes;
}

}  // namespace fw
