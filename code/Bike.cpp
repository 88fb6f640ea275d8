/*
 * Assembles the motorbike from a template clip's markers, steers it one control step at a time and
 * breaks it apart in a crash. setProperties stores the start values and then runs setupCar, which
 * makes each body before the joints that hold it. Markers are measured in pixels from the
 * template's origin; divided by world_scale and added to the start position they give world
 * places. getKeys acts on the finished bodies and joints, and the detach methods null the joint
 * pointers it tests. Sounds, tags, crash effects and trick texts go through the race context.
 */
#include "code/Bike.h"

#include <cmath>

#include "platform/physics/SteadyMaths.h"

namespace fw {

using physics::Body;
using physics::BodyDef;
using physics::BodyKind;
using physics::FixtureDef;
using physics::Joint;

namespace {
constexpr int BIKE_GROUP = -1;  // no two parts of the bike ever collide with each other
}

Bike::Bike(physics::World& world, int worldScale, Clip::Ptr container, RaceContext race)
    : _world(world), world_scale(worldScale), levelContainer(std::move(container)), m_race(std::move(race)) {}

Bike::~Bike() = default;

void Bike::setProperties(Vec2 position, std::string tipName, int bikeType, double wheelSpeed) {
    POSITION = position;
    tip = std::move(tipName);
    type = bikeType;
    speed = wheelSpeed;
    jumpSnd = "Jump";
    crashSnd1 = "Crash";
    crashSnd2 = "CrashOm";
    // Comes last because the build reads POSITION and `type`.
    setupCar();
}

BodyTag* Bike::newTag(Clip::Ptr graphic, std::string_view name, std::string_view nume) {
    // The race's tag list holds the tag and the body gets a bare pointer to it, so the tag must
    // stay in place for as long as the body is used.
    return &m_race.tags.add(std::move(graphic), name, nume);
}

Body* Bike::makeDynamic(BodyTag* tag, Vec2 position, double angularDamping) {
    BodyDef def;
    def.kind = BodyKind::Dynamic;
    def.position = position;
    def.angularDamping = angularDamping;
    def.userData = tag;
    return _world.createBody(def);
}

void Bike::boxFixture(Body* body, const Clip& marker, double density, double friction, bool sensor) {
    FixtureDef f;
    f.shape = FixtureDef::Shape::Box;
    // Halved for the half extent, then turned into world units: at a scale of 30, a marker 60
    // pixels wide gives a half width of 1.
    f.halfWidth = marker.width() / 2 / world_scale;
    f.halfHeight = marker.height() / 2 / world_scale;
    f.density = density;
    f.friction = friction;
    f.sensor = sensor;
    f.groupIndex = BIKE_GROUP;
    body->createFixture(f);
}

Bike::Vec2 Bike::markerPos(const char* name) const {
    Clip::Ptr m = poz->child(name);
    return {m->x() / world_scale, m->y() / world_scale};
}

void Bike::setupCar() {
    Catalog& catalog = m_race.catalog;
    std::vector<Body*>& dinamicObjects = m_race.dinamicObjects;
    const Vec2 P = POSITION;
    const std::string typeName = std::to_string(type);

    // The template is only measured and never joins levelContainer; the visible parts are clips of
    // their own. It must exist before the first markerPos call, which looks its markers up by
    // name.
    poz = catalog.make("Motocicleta" + typeName);
    const Vec2 w1 = markerPos("wheel1"), w2 = markerPos("wheel2");

    // Both wheels take their radius from the front wheel's art.
    Clip::Ptr frontClip = catalog.make("WheelFront");
    levelContainer->addChild(frontClip);
    const double radius = frontClip->width() / 2 / world_scale;
    FixtureDef wheel;
    wheel.shape = FixtureDef::Shape::Circle;
    wheel.radius = radius;
    wheel.density = 2;
    wheel.friction = 7;
    wheel.groupIndex = BIKE_GROUP;
    // The front wheel stands at marker "wheel2" and the back one at "wheel1"; swapping them would
    // turn the bike round.
    frontWheel = makeDynamic(newTag(frontClip, tags::FRONT_WHEEL, tags::WHEEL_GROUP), {P.x + w2.x, P.y + w2.y}, 1);
    frontWheel->createFixture(wheel);

    Clip::Ptr backClip = catalog.make("WheelBack");
    levelContainer->addChild(backClip);
    backWheel = makeDynamic(newTag(backClip, tags::BACK_WHEEL, tags::WHEEL_GROUP), {P.x + w1.x, P.y + w1.y}, 1);
    backWheel->createFixture(wheel);

    // The chassis, ballast, rider and ground sensor stand at their markers.
    Clip::Ptr chassisClip = catalog.make("CorpMotocicleta" + typeName);
    BodyTag* chassisTag = newTag(chassisClip, tags::CHASSIS);
    // The tag carries life and finish state between the race and the bike: getKeys copies both
    // back into the bike's fields at each unfrozen step.
    chassisTag->life = maxLife;
    chassisTag->finished = false;
    bodyB = makeDynamic(chassisTag, P);
    boxFixture(bodyB, *poz->child("body"), 1, 1);

    const Vec2 b2 = markerPos("body2"), b3 = markerPos("body3"), b4 = markerPos("body4");
    // This body has no tag and no art. It is welded to the chassis below, and the hop in getKeys
    // pushes on it.
    bodyB2 = makeDynamic(nullptr, {P.x + b2.x, P.y + b2.y});
    boxFixture(bodyB2, *poz->child("body2"), 1, 1);

    Clip::Ptr riderClip = catalog.make("Corp");
    bodyB3 = makeDynamic(newTag(riderClip, tags::RIDER), {P.x + b3.x, P.y + b3.y});
    boxFixture(bodyB3, *poz->child("body3"), 1, 1);

    bodyB4 = makeDynamic(newTag(nullptr, tags::GROUND_SENSOR), {P.x + b4.x, P.y + b4.y});
    // As a sensor it reports touching without pushing back, so it can feel the ground without
    // holding the bike up.
    boxFixture(bodyB4, *poz->child("body4"), 0.1, 1, true);

    // The welds and the rider joints. Their offsets are world values divided by the scale
    // once more, so the anchors drift with the start position; two rider joints at two points
    // still hold the rider rigidly.
    C = bodyB->position();
    const Vec2 R = bodyB3->position();
    const Vec2 weldOffset{C.x / 30, C.y / 30};
    makeWeldJoint(bodyB4, bodyB, &weldOffset);
    makeWeldJoint(bodyB2, bodyB, &weldOffset);
    // jointAnchor adds these offsets to the chassis position. With the chassis at x = 6 they are
    // 16/30 and -14/30, so the anchors lie at about 6.53 and 5.53. The start x cancels out of
    // their distance: they are one world unit apart in x wherever the bike starts.
    const Vec2 rider1{(C.x + 10) / 30, R.y / 30};
    const Vec2 rider2{(C.x - 20) / 30, C.y / 30};
    corpJoint1 = makeRevoluteJoint(bodyB3, bodyB, &rider1);
    corpJoint2 = makeRevoluteJoint(bodyB3, bodyB, &rider2);

    // Each wheel's motor sits on a hidden link that slides in the suspension.
    rearLink = makeBody(std::string(tags::HIDDEN_LINK), *poz->child("backJoint"), *poz->child("wheel1"));
    // The link's capat2 is its wheel end, so the anchor falls on the centre of the back wheel and
    // the wheel can spin there.
    motor1 = makeRevoluteJoint(backWheel, rearLink, &BodyTag::of(rearLink)->capat2);
    motor1->enableMotor(true);
    jointRoataSpate = makeSlider(rearLink, "backJoint", "wheel1", 0.05);

    frontLink = makeBody(std::string(tags::HIDDEN_LINK), *poz->child("frontJoint"), *poz->child("wheel2"));
    motor2 = makeRevoluteJoint(frontWheel, frontLink, &BodyTag::of(frontLink)->capat2);
    motor2->enableMotor(true);
    jointRoataFata = makeSlider(frontLink, "frontJoint", "wheel2", 0.08);

    // The chassis art, fork, swing arm and rider stack in that order.
    levelContainer->addChild(chassisClip);
    makeSuspensiiF();
    makeSuspensiiS();
    levelContainer->addChild(riderClip);

    // The sliders push gently towards full travel: the springs of the suspension.
    for (Joint* slider : {jointRoataSpate, jointRoataFata}) {
        slider->setMaxMotorForce(3);
        slider->setMotorSpeed(2);
    }

    // makeBody has already listed the fork and the swing arm. The hidden links, the ballast and
    // the ground sensor stay off the list, as they have no art.
    dinamicObjects.push_back(bodyB);
    dinamicObjects.push_back(backWheel);
    dinamicObjects.push_back(frontWheel);
    dinamicObjects.push_back(bodyB3);
}

void Bike::makeSuspensiiF() {
    fork = makeBody("SuspensieFata" + std::to_string(type), *poz->child("frontJoint"), *poz->child("wheel2"));
    // Pinned to the wheel's centre and sliding on the chassis without a limit, the fork just
    // follows the wheel; the travel is limited by the hidden link's slider.
    makeRevoluteJoint(frontWheel, fork, &BodyTag::of(fork)->capat2);
    makeSlider(fork, "frontJoint", "wheel2", std::nullopt);
}

// A slider between the chassis and a suspension body, anchored at the upper marker, along the
// line from it towards the wheel marker (straight down when the two coincide). With a travel it
// is limited from 0 (built fully compressed) to that travel and its motor is on.
Joint* Bike::makeSlider(Body* part, const char* upper, const char* wheelMarker, std::optional<double> travel) {
    const Vec2 u = markerPos(upper), w = markerPos(wheelMarker);
    const double dx = w.x - u.x, dy = w.y - u.y, span = std::sqrt(dx * dx + dy * dy);
    physics::PrismaticJointDef d;
    d.bodyA = bodyB;
    d.bodyB = part;
    // `C` is set in setupCar once the chassis exists, so no slider can be made before that.
    d.worldAnchor = {C.x + u.x, C.y + u.y};
    // Dividing by the span gives an axis of length 1: an offset of (0.3, 0.4) has span 0.5 and
    // axis (0.6, 0.8). A zero span would divide by zero.
    d.worldAxis = span > 0 ? Vec2{dx / span, dy / span} : Vec2{0, 1};
    if (travel) {
        d.enableLimit = true;
        d.lowerTranslation = 0;
        d.upperTranslation = *travel;
        d.enableMotor = true;
    }
    return _world.createPrismaticJoint(d);
}

void Bike::makeSuspensiiS() {
    swingArm = makeBody("SuspensieSpate" + std::to_string(type), *poz->child("suspensieSpateSus"), *poz->child("wheel1"));
    // Without an offset the anchor is the arm's own first end, so the arm turns about its mount on
    // the chassis while its other end holds the back wheel.
    makeRevoluteJoint(bodyB, swingArm);
    makeRevoluteJoint(backWheel, swingArm, &BodyTag::of(swingArm)->capat2);
}

Body* Bike::makeBody(const std::string& name, const Clip& end1, const Clip& end2) {
    // The library's atan2 and hypot differ from build to build in the last bit; the bike must not.
    const double angle = steady::atan2(end1.y() - end2.y(), end1.x() - end2.x());
    const Vec2 centre{POSITION.x + (end1.x() + end2.x()) / 2 / world_scale,
                      POSITION.y + (end1.y() + end2.y()) / 2 / world_scale};
    // The body is a thin bar lying between the two markers. For ends 30 pixels apart in x and 40
    // in y the length is 50, which at a scale of 30 gives a half width of about 0.83.
    const double dx = end1.x() - end2.x(), dy = end1.y() - end2.y(), length = std::sqrt(dx * dx + dy * dy);
    Clip::Ptr graphic;
    const bool drawn = name != tags::HIDDEN_LINK;
    if (drawn) {
        graphic = m_race.catalog.make(name);
        levelContainer->addChild(graphic);
    }
    BodyTag* tag = newTag(graphic, name, name == tags::HEAD || name == tags::RIDER ? tags::RIDER : tags::OTHER_PART);
    // Both ends are kept relative to the template's origin. jointAnchor adds the chassis position
    // to them, which matches the drawn place only while the chassis still stands at POSITION, so
    // the joints must be made before the world moves it.
    tag->capat1 = {end1.x() / world_scale, end1.y() / world_scale};
    tag->capat2 = {end2.x() / world_scale, end2.y() / world_scale};
    BodyDef def;
    def.kind = BodyKind::Dynamic;
    def.position = centre;
    def.angle = angle;
    def.userData = tag;
    Body* body = _world.createBody(def);
    FixtureDef f;
    f.halfWidth = length / 2 / world_scale;
    f.halfHeight = 0.05;
    f.density = 2;
    f.friction = 0;
    f.groupIndex = BIKE_GROUP;
    body->createFixture(f);
    if (drawn) m_race.dinamicObjects.push_back(body);
    return body;
}

// Both joint kinds anchor at the chassis's current position plus the offset, or plus the second
// body's first end when no offset is given.
Bike::Vec2 Bike::jointAnchor(Body* second, const Vec2* offset) const {
    Vec2 base = bodyB->position();
    Vec2 add = offset ? *offset : BodyTag::of(second)->capat1;
    return {base.x + add.x, base.y + add.y};
}

Joint* Bike::makeRevoluteJoint(Body* first, Body* second, const Vec2* offset) {
    if (!first || !second) return nullptr;
    physics::RevoluteJointDef d;
    d.bodyA = first;
    d.bodyB = second;
    d.worldAnchor = jointAnchor(second, offset);
    return _world.createRevoluteJoint(d);
}

Joint* Bike::makeWeldJoint(Body* first, Body* second, const Vec2* offset) {
    if (!first || !second) return nullptr;
    physics::WeldJointDef d;
    d.bodyA = first;
    d.bodyB = second;
    d.worldAnchor = jointAnchor(second, offset);
    return _world.createWeldJoint(d);
}

double Bike::Rotation(double a) const {
    double r = std::fmod(a, TWO_PI);
    // fmod keeps the sign of `a`, so each side needs its own wrap: 270 degrees becomes -90, -270
    // becomes 90, and exactly half a turn becomes -180.
    if (r >= 0) r = r < M_PI ? r : r - TWO_PI;
    else r = r >= -M_PI ? r : r + TWO_PI;
    return r * deg;
}

void Bike::getKeys(const BikeInput& input) {
    // Leaving before anything else also holds the sound and trick counters and previousRot, so a
    // pause uses up no waiting time.
    if (m_race.raceFrozen && m_race.raceFrozen()) return;
    const bool up = input.keys.isUp, down = input.keys.isDown, left = input.keys.isLeft,
               right = input.keys.isRight, space = input.keys.spacePress, inAir = input.inAir;
    const bool ctrl = input.controlPress;
    accelerate = up;
    brake = down;
    turnLeft = left;
    turnRight = right;
    control = ctrl;
    frana = space;
    if (BodyTag* t = BodyTag::of(bodyB)) {
        life = t->life;
        finished = t->finished;
    }
    if (down) {
        backWheel->setAngularVelocity(-speed);
        frontWheel->setAngularVelocity(-speed);
    }
    // Runs after the brake, so with both keys held the throttle's spin is the one that stands. The
    // spin is set outright, not built up by the motors.
    if (up) {
        backWheel->setAngularVelocity(speed);
        frontWheel->setAngularVelocity(speed);
    }
    // With no torque allowed the motors neither drive nor hold, and the wheels roll freely. A
    // motor pointer is null once its wheel has been detached.
    if (!up && !down) {
        for (Joint* m : {motor1, motor2}) {
            if (!m) continue;
            m->setMotorSpeed(0);
            m->setMaxMotorTorque(0);
        }
    }
    if (space && !inAir) {
        // Negative y is up, so this lifts the bike and nudges it along positive x, again at each
        // step while the key is held on the ground. The torque turns it the same way as leaning
        // back.
        bodyB2->applyForce({30, -150}, bodyB2->worldCenter());
        bodyB->applyTorque(-7);
        // The counter also rises in the step that plays the sound, so the next one comes 21 steps
        // later at the earliest, even if the key stays down.
        if (jumpSndTime > 20) {
            jumpSndTime = 0;
            playEffect(jumpSnd, 0.2);
        }
    }
    jumpSndTime += 1;
    // Holding both lean keys cancels out, as the torques are equal and opposite.
    if (right) bodyB->applyTorque(8);
    if (left) bodyB->applyTorque(-8);

    const double cur = Rotation(bodyB->angle());
    // A turn in the positive direction shows up as the wrapped angle jumping from, say, 178 to
    // -178 between two steps. The timer must be full, so one flip is not told twice.
    if (previousRot > 3 && cur < -3 && time == maxtime) {
        m_race.showTextTrick(false);
        time = 0;
    }
    // The same jump the other way round, from about -178 to 178, tells a turn in the negative
    // direction.
    if (previousRot < -160 && cur > 160 && time == maxtime) {
        m_race.showTextTrick(true);
        time = 0;
    }
    // Counts up to maxtime and stays there. After a flip it starts again from 0, so the next can
    // be told 40 steps later at the earliest.
    if (time != maxtime) time += 1;
    previousRot = cur;
}

void Bike::playEffect(const std::string& sound, double volume) {
    if (m_race.soundOn) effectCh = m_race.sound.play(sound, 0, 0, volume);
}

void Bike::destroyJoint(Joint* joint) {
    if (joint) _world.destroyJoint(joint);
}

// Each crash operation happens once: its joints go, its part shows the broken look, its sound plays.
void Bike::detach(bool& done, std::initializer_list<Joint**> joints, Body* part, const std::string& sound,
                  double volume, CrashPart crash) {
    if (done) return;
    done = true;
    for (Joint** joint : joints) {
        // The pointer is nulled straight after, since getKeys would otherwise go on using a
        // destroyed motor joint.
        destroyJoint(*joint);
        *joint = nullptr;
    }
    if (BodyTag* t = BodyTag::of(part)) t->graphic->gotoAndStop(2);
    playEffect(sound, volume);
    if (m_race.showCrash && part) m_race.showCrash(crash, part->position());
}

// Both pins must go together: with one left, the rider would still swing from the chassis.
void Bike::detachBiker() { detach(isDead, {&corpJoint1, &corpJoint2}, bodyB3, crashSnd2, 0.7, CrashPart::Rider); }
// Only the joint to the hidden link goes. The wheel stays pinned to the swing arm, which can now
// swing freely about its mount.
void Bike::detachbackWheel() { detach(isDead1, {&motor1}, backWheel, crashSnd1, 0.9, CrashPart::RearWheel); }
// The fork still holds the wheel, but its slider has no limit, so the two can slide away along the
// fork's line.
void Bike::detachbackFront() { detach(isDead2, {&motor2}, frontWheel, crashSnd1, 0.9, CrashPart::FrontWheel); }

}  // namespace fw
