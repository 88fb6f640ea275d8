#pragma once
// The player's motorbike: ten bodies held by twelve joints, built from the template clip's
// markers, with its controls, flip detection and crash behaviour.

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/BodyTag.h"
#include "code/RaceContext.h"
#include "code/RaceShared.h"
#include "platform/Sound.h"
#include "platform/physics/Physics.h"

namespace fw {

/// One tick's input to the bike's control step.
struct BikeInput {
    /// The five control flags: throttle (`isUp`), brake then reverse (`isDown`), lean back
    /// (`isLeft`), lean forward (`isRight`), hop (`spacePress`).
    ControlFlags keys;
    /// The control key, held or not.
    bool controlPress = false;
    /// The bike touches no ground (the contact rules' four in-air flags are all set).
    bool inAir = false;
};

class Bike {
public:
    using Vec2 = physics::Vec2;

    /// A bike of `world`, drawn into `levelContainer`; it reaches the rest of the race only through
    /// `race`. Nothing is built until `setProperties`.
    Bike(physics::World& world, int worldScale, Clip::Ptr levelContainer, RaceContext race);
    ~Bike();

    /// Stores the start position (world units), template name, type and wheel speed, makes the
    /// effect sounds and builds the bike.
    void setProperties(Vec2 position, std::string tip, int type, double speed = 23);
    void setupCar();
    physics::Body* makeBody(const std::string& name, const Clip& end1, const Clip& end2);
    physics::Joint* makeRevoluteJoint(physics::Body* first, physics::Body* second, const Vec2* offset = nullptr);
    physics::Joint* makeWeldJoint(physics::Body* first, physics::Body* second, const Vec2* offset = nullptr);
    void makeSuspensiiF();
    void makeSuspensiiS();

    /// One control step: wheel spin, lean, hop, flip detection. Does nothing while the race is
    /// frozen.
    void getKeys(const BikeInput& input);
    /// The six bodies whose graphics show the bike, in display order: front wheel, rear wheel,
    /// chassis, fork, swing arm, rider (what a ghost copies and rides).
    std::array<const physics::Body*, 6> shownParts() const {
        return {frontWheel, backWheel, bodyB, fork, swingArm, bodyB3};
    }
    /// The chassis angle wrapped to degrees in [-180, 180).
    double Rotation(double angle) const;
    void detachBiker();
    void detachbackWheel();
    void detachbackFront();
    void destroyJoint(physics::Joint* joint);

    // construction fields
    physics::World& _world;
    int world_scale;
    Clip::Ptr levelContainer;
    Vec2 POSITION;
    std::string tip;
    int type = 0;
    double speed = 23;
    Clip::Ptr poz;
    physics::Body *frontWheel = nullptr, *backWheel = nullptr, *bodyB = nullptr, *bodyB2 = nullptr,
                  *bodyB3 = nullptr, *bodyB4 = nullptr;
    physics::Joint *motor1 = nullptr, *motor2 = nullptr, *jointRoataSpate = nullptr, *jointRoataFata = nullptr,
                   *corpJoint1 = nullptr, *corpJoint2 = nullptr;
    double maxLife = 1;
    double life = 1;
    bool finished = false;
    std::string jumpSnd, crashSnd1, crashSnd2;

    // control, tricks and crash
    bool accelerate = false, brake = false, turnLeft = false, turnRight = false, control = false, frana = false;
    double jumpSndTime = 20;
    double previousRot = 0;
    double time = 0;
    double maxtime = 40;
    bool isDead = false, isDead1 = false, isDead2 = false;
    static constexpr double TWO_PI = 6.283185307179586;
    static constexpr double deg = 57.29577951308232;

    /// The rear link, front link, fork and swing arm, for inspection.
    physics::Body *rearLink = nullptr, *frontLink = nullptr, *fork = nullptr, *swingArm = nullptr;
    std::shared_ptr<SoundChannel> effectCh;

private:
    BodyTag* newTag(Clip::Ptr graphic, std::string_view name, std::string_view nume = "");
    physics::Body* makeDynamic(BodyTag* tag, Vec2 position, double angularDamping = 0);
    physics::Joint* makeSlider(physics::Body* part, const char* upper, const char* wheelMarker,
                               std::optional<double> travel);
    void boxFixture(physics::Body* body, const Clip& marker, double density, double friction, bool sensor = false);
    Vec2 markerPos(const char* name) const;
    void playEffect(const std::string& sound, double volume);
    Vec2 jointAnchor(physics::Body* second, const Vec2* offset) const;
    void detach(bool& done, std::initializer_list<physics::Joint**> joints, physics::Body* part,
                const std::string& sound, double volume, CrashPart crash);

    RaceContext m_race;
    Vec2 C;  ///< the chassis's world centre during assembly
};

}  // namespace fw
