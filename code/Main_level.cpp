/*
 * Builds the current level in two parts. buildLevelLayers stacks the sky and level art and turns
 * the art's named markers into props, while constructLevel turns the level's stored rectangles
 * into static bodies through draw_box. Both choose their data by currentLevel, and the physics
 * world and levelContainer must exist beforehand.
 */
#include "code/BodyTag.h"
#include "code/Main.h"
#include "code/LevelStore.h"
#include "code/levels/LevelLooks.h"
#include "code/Obiect.h"

namespace fw {

void Main::buildLevelLayers() {
    Catalog& catalog = m_platform.catalog;
    MainShared& s = m_shared;
    RaceObjects& race = m_race;
    Clip::Ptr& background = race.background;
    Clip::Ptr& backgroundF = race.backgroundF;
    background = catalog.make("Background");
    background->setScale(background->scaleX() * 2);
    background->setX(-162);
    background->setCacheAsBitmap(true);
    // Index 0 puts this sky beneath everything on the root; backgroundF and then the level
    // container are appended above it.
    m_root->addChildAt(background, 0);

    backgroundF = catalog.make("BackgroundF");
    backgroundF->setName("BackgroundF");
    m_root->addChild(backgroundF);
    backgroundF->setX(s.run.STAGEOFFSETTO0);
    backgroundF->setScale(backgroundF->scaleX() * 2);
    // Each level has its time of day: both sky layers show the same one.
    const int sky = levels::skyFrame(static_cast<int>(s.currentLevel));
    background->gotoAndStop(sky);
    backgroundF->gotoAndStop(sky);

    const std::string levelClass = "Level" + std::to_string(static_cast<int>(s.currentLevel));
    Clip::Ptr graphics = catalog.make(levelClass);
    graphics->setName("graphics");
    race.levelContainer->addChild(graphics);
    m_root->addChild(race.levelContainer);

    // A second instance only to read the markers from.
    Clip::Ptr markers = catalog.make(levelClass);

    auto& shown = graphics->children();
    // Testing before the decrement lets an unsigned index count down to 0 and skips an empty list.
    for (std::size_t i = shown.size(); i-- > 0;)
        if (shown[i]->name() == "carPosition1") shown[i]->setVisible(false);

    const double worldScale = settings.world_scale;
    auto& list = markers->children();
    for (std::size_t i = list.size(); i-- > 0;) {
        const Clip& m = *list[i];
        // Clip coordinates become world units: at a world_scale of 30, x 300 would become 10.
        physics::Vec2 pos{m.x() / worldScale, m.y() / worldScale};
        const std::string& name = m.name();
        if (name == "checkPointPoz") {
            // The first ten letters of "checkPointPoz" give the class name "checkPoint".
            auto prop = std::make_unique<Obiect>(*_world, worldScale, race.levelContainer, m_raceContext);
            prop->setProperties(name.substr(0, 10), pos, m.width(), m.height(), "D", "s", true);
            race.props.push_back(std::move(prop));
        } else if (name.compare(0, 3, "poz") == 0) {
            PropMarker pm = PropMarker::parse(name);
            if (pm.className.empty()) continue;
            auto prop = std::make_unique<Obiect>(*_world, worldScale, race.levelContainer, m_raceContext);
            prop->setProperties(pm.className, pos, m.width(), m.height(), pm.shape, "d", false, pm.density);
            race.props.push_back(std::move(prop));
        }
    }
    race.levelContainer->setScale(2);
    // Added to the present x, so running this twice on one container would shift it twice.
    race.levelContainer->setX(race.levelContainer->x() + s.run.STAGEOFFSETTO0);
}

void Main::constructLevel(physics::World& world) {
    auto records = LevelStore::byName("level" + std::to_string(static_cast<int>(m_shared.currentLevel)));
    for (const LevelRecord& r : records) {
        if (std::string_view(r.type) != "rectangle") continue;
        // The quarter turn means a record with rotation 0 has its width along the world's vertical
        // axis. Width and height are passed on as half extents.
        draw_box(world, r.x, r.y, r.width, r.height, r.rotation + M_PI / 2, r.name, r.sensor);
    }
}

physics::Body* Main::draw_box(physics::World& world, double x, double y, double halfWidth, double halfHeight,
                              double angle, const std::string& name, bool sensor) {
    physics::BodyDef def;
    def.kind = physics::BodyKind::Static;
    // The body keeps only the tag's address, so the tag in m_race.tags must stay in place as long
    // as the body uses it.
    def.userData = &m_race.tags.add(nullptr, name);
    physics::Body* body = world.createBody(def);
    physics::FixtureDef f;
    f.shape = physics::FixtureDef::Shape::Box;
    f.halfWidth = halfWidth;
    f.halfHeight = halfHeight;
    // Place and angle go into the fixture, not the body, so the body's own position does not tell
    // where the box lies.
    f.center = {x, y};
    f.angle = angle;
    f.restitution = 0.3;
    // The finish is a sensor whatever its record says, so the bike passes through it instead of
    // hitting it.
    f.sensor = name == tags::FINISH ? true : sensor;
    body->createFixture(f);
    return body;
}

}  // namespace fw
