#pragma once
// The game's view of the rigid-body engine. Game code sees only these types; the engine behind
// them (Box2D) stays inside platform/physics.
//
// Units are the game's world units, y grows downward (gravity is +y), angles are radians and
// positive angles turn clockwise on screen.

#include <functional>
#include <memory>

namespace fw::physics {

struct Vec2 {
    double x = 0;
    double y = 0;
};

class Body;
class Joint;
class World;

enum class BodyKind { Static, Dynamic };

struct BodyDef {
    BodyKind kind = BodyKind::Dynamic;
    Vec2 position;
    double angle = 0;
    double angularDamping = 0;
    double linearDamping = 0;
    /// Opaque pointer handed back by Body::userData(); the engine never reads it. nullptr = none.
    void* userData = nullptr;
};

struct FixtureDef {
    enum class Shape { Box, Circle };
    Shape shape = Shape::Box;
    /// Box: half-extents along the box's own axes, its centre and angle in body coordinates.
    double halfWidth = 0.5;
    double halfHeight = 0.5;
    Vec2 center;
    double angle = 0;
    /// Circle: radius, centred on `center`.
    double radius = 0.5;
    double density = 0;
    double friction = 0.2;
    double restitution = 0;
    bool sensor = false;
    int groupIndex = 0;  ///< equal negative groups never collide with each other
};

struct RevoluteJointDef {
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    Vec2 worldAnchor;  ///< local anchors are taken from the bodies' current placement
    bool enableLimit = false;
    double lowerAngle = 0;
    double upperAngle = 0;
    bool enableMotor = false;
    double motorSpeed = 0;
    double maxMotorTorque = 0;
};

struct PrismaticJointDef {
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    Vec2 worldAnchor;
    Vec2 worldAxis{0, 1};  ///< need not be normalised; translation is measured along it
    bool enableLimit = false;
    double lowerTranslation = 0;
    double upperTranslation = 0;
    bool enableMotor = false;
    double motorSpeed = 0;
    double maxMotorForce = 0;
};

struct WeldJointDef {
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    Vec2 worldAnchor;
};

/// One rigid body. Owned by its World; the pointer is valid until World::destroyBody or the
/// world's destruction.
class Body {
public:
    virtual ~Body() = default;
    /// During step() (from a contact callback) the fixture is added as soon as the step returns.
    virtual void createFixture(const FixtureDef& def) = 0;
    virtual Vec2 position() const = 0;
    virtual double angle() const = 0;
    virtual Vec2 worldCenter() const = 0;  ///< centre of mass in world coordinates
    /// During step() (from a contact callback) the move happens as soon as the step returns.
    virtual void setTransform(Vec2 position, double angle) = 0;
    virtual Vec2 linearVelocity() const = 0;
    virtual void setLinearVelocity(Vec2 v) = 0;
    virtual double angularVelocity() const = 0;
    /// Sets the spin outright and wakes the body, also when `w` is 0.
    virtual void setAngularVelocity(double w) = 0;
    /// Force and torque act on the next step only (forces are cleared after each step). Wake the body.
    virtual void applyForce(Vec2 force, Vec2 worldPoint) = 0;
    virtual void applyTorque(double torque) = 0;
    virtual double mass() const = 0;
    virtual bool isAwake() const = 0;
    virtual BodyKind kind() const = 0;
    virtual void* userData() const = 0;
    /// The next body in the world's body list, or nullptr after the last one.
    virtual Body* next() const = 0;
};

enum class JointKind { Revolute, Prismatic, Weld };

/// One joint. Owned by its World; valid until World::destroyJoint or a destroyBody of either body.
class Joint {
public:
    virtual ~Joint() = default;
    virtual JointKind kind() const = 0;
    virtual Body* bodyA() const = 0;
    virtual Body* bodyB() const = 0;
    virtual void enableMotor(bool on) = 0;
    virtual bool isMotorEnabled() const = 0;
    virtual void setMotorSpeed(double speed) = 0;
    virtual double motorSpeed() const = 0;
    /// Revolute: maximum torque. Ignored by other kinds.
    virtual void setMaxMotorTorque(double torque) = 0;
    virtual double maxMotorTorque() const = 0;
    /// Prismatic: maximum force. Ignored by other kinds.
    virtual void setMaxMotorForce(double force) = 0;
    virtual double maxMotorForce() const = 0;
    virtual void enableLimit(bool on) = 0;
    virtual bool isLimitEnabled() const = 0;
    virtual void setLimits(double lower, double upper) = 0;
    virtual double lowerLimit() const = 0;
    virtual double upperLimit() const = 0;
    /// Prismatic: translation along the axis. Revolute: angle. Weld: 0.
    virtual double jointTranslation() const = 0;
    virtual Vec2 anchorA() const = 0;  ///< world position of the anchor on body A
    virtual Vec2 anchorB() const = 0;
};

/// What a contact callback sees: the two bodies whose fixtures began or stopped touching.
struct Contact {
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
    bool sensorA = false;
    bool sensorB = false;
};

class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void BeginContact(Contact& contact) = 0;
    virtual void EndContact(Contact& contact) = 0;
};

class World {
public:
    virtual ~World() = default;
    /// Returns nullptr during step() (from a contact callback): bodies cannot be added then.
    virtual Body* createBody(const BodyDef& def) = 0;
    /// Destroys the body with its fixtures and joints; touching contacts end at once (EndContact
    /// is called inside this call). Called during step() (from a contact callback) the body and
    /// its joints stop being counted and listed at once, and are destroyed (EndContact included)
    /// as soon as the step returns; their pointers stay valid until then.
    virtual void destroyBody(Body* body) = 0;
    /// The joint creators return nullptr during step() (from a contact callback).
    virtual Joint* createRevoluteJoint(const RevoluteJointDef& def) = 0;
    virtual Joint* createPrismaticJoint(const PrismaticJointDef& def) = 0;
    virtual Joint* createWeldJoint(const WeldJointDef& def) = 0;
    /// Removes the joint. Called during step() (from a contact callback) the joint stops being
    /// reported by jointCount() at once and is destroyed as soon as the step returns.
    virtual void destroyJoint(Joint* joint) = 0;
    /// The listener is not owned. Exceptions thrown by it are caught and dropped per callback.
    virtual void setContactListener(ContactListener* listener) = 0;
    virtual void step(double timeStep, int velocityIterations, int positionIterations) = 0;
    virtual void clearForces() = 0;
    virtual Body* firstBody() const = 0;
    virtual int bodyCount() const = 0;
    virtual int jointCount() const = 0;
    virtual bool isStepping() const = 0;
    virtual Vec2 gravity() const = 0;
};

/// Makes a world with the given gravity; `allowSleep` lets resting bodies sleep.
std::unique_ptr<World> createWorld(Vec2 gravity, bool allowSleep);

}  // namespace fw::physics
