// The level data hold the figures the courses were built to: counts, extents, finish gates,
// the records the physics and contact rules lean on, and the shape of the ground outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "code/LevelStore.h"

namespace {

using fw::LevelRecord;
using fw::LevelStore;

// The names are compared as text through string_view. Terrain, hazard and finish are the only
// names the counting test below accepts.
bool isTerrain(const LevelRecord& r) { return std::string_view(r.name) == "terrain"; }
bool isHazard(const LevelRecord& r) { return std::string_view(r.name) == "death"; }
bool isFinish(const LevelRecord& r) { return std::string_view(r.name) == "finish"; }

// In world units, with y growing downwards: a smaller y is higher up.
struct Point {
    double x, y;
};

// The corners and ends of a record as built: its box stands at rotation + pi/2.
double builtAngle(const LevelRecord& r) { return r.rotation + std::numbers::pi / 2; }

// Width and height are half-extents, width along the built angle and height across it. At rotation
// 0 the built angle is a quarter turn, so width runs vertically and height horizontally. The
// corners come as (-,-), (-,+), (+,-), (+,+), which zigzags over the box; a caller that walks the
// edges must swap the last two.
std::vector<Point> corners(const LevelRecord& r) {
    const double c = std::cos(builtAngle(r)), s = std::sin(builtAngle(r));
    std::vector<Point> out;
    for (double a : {-1.0, 1.0})
        for (double b : {-1.0, 1.0})
            out.push_back({r.x + a * c * r.width - b * s * r.height, r.y + a * s * r.width + b * c * r.height});
    return out;
}

// The middles of the two sides that width reaches, in the direction of the built angle. Order
// matters to callers that follow a chain of boards: at rotation 1.582 the angle is about 3.153, so
// a board at x 56.477 with width 1.283 starts near x 57.76 and ends near x 55.19.
std::pair<Point, Point> ends(const LevelRecord& r) {
    const double dx = std::cos(builtAngle(r)) * r.width, dy = std::sin(builtAngle(r)) * r.width;
    return {{r.x - dx, r.y - dy}, {r.x + dx, r.y + dy}};
}

// The extents cover the corners of terrain only, not those of hazards or the gate. A hazard counts
// as sensor or solid by its record's sensor flag.
struct LevelFigure {
    int level, records, terrain, sensorHazards, solidHazards;
    double xMin, xMax, yMin, yMax, finishX, finishY;
};

// Named by its level: without this, a failure and the test list show the figures as raw bytes.
void PrintTo(const LevelFigure& f, std::ostream* os) { *os << "level " << f.level; }

// In each row records is terrain plus both hazard counts plus one gate: level 5 has 43 + 2 + 5 + 1
// = 51. A changed level needs its row changed, and the totals in TotalsAndValueRanges with it.
const LevelFigure FIGURES[] = {
    {1, 67, 59, 7, 0, 0.30, 108.82, 0.99, 9.15, 106.262, 4.857},
    {2, 62, 54, 7, 0, -0.07, 110.15, 1.54, 9.23, 103.406, 1.214},
    {3, 86, 77, 8, 0, 0.19, 110.14, 1.28, 9.28, 107.516, 1.208},
    {4, 84, 75, 8, 0, 0.13, 110.13, 0.56, 9.67, 107.581, 1.255},
    {5, 51, 43, 2, 5, 0.07, 109.96, 1.43, 8.88, 106.226, 1.139},
    {6, 83, 74, 8, 0, 3.27, 108.07, 3.44, 7.93, 104.172, -0.408},
    {7, 75, 68, 6, 0, 0.11, 108.89, 1.61, 7.99, 105.317, 1.777},
    {8, 98, 87, 9, 1, 3.23, 108.16, 3.23, 8.45, 103.1, -0.433},
    {9, 82, 71, 10, 0, 0.08, 110.17, 1.69, 9.69, 106.392, 1.112},
    {10, 59, 52, 5, 1, -0.06, 110.03, 0.99, 8.97, 104.696, 1.268},
    {11, 70, 57, 12, 0, 3.22, 104.80, 1.78, 8.71, 100.31, 1.162},
    {12, 105, 97, 6, 1, 3.19, 108.09, 3.25, 8.40, 104.853, -0.386},
    {13, 79, 68, 10, 0, 0.07, 110.10, 1.64, 8.01, 104.983, 1.117},
    {14, 99, 87, 11, 0, 0.00, 109.95, 0.56, 7.42, 106.32, 1.285},
    {15, 91, 79, 11, 0, 0.20, 110.12, 0.45, 9.37, 107.258, 1.167},
    {16, 93, 80, 2, 10, 3.26, 107.70, 3.85, 8.26, 104.336, -0.111},
    {17, 86, 79, 6, 0, 3.71, 105.06, 2.07, 9.08, 100.86, 1.361},
    {18, 83, 68, 14, 0, 0.07, 110.02, 0.71, 8.77, 104.3, 1.287},
    {19, 81, 66, 14, 0, -0.02, 118.27, 1.06, 10.30, 113.538, 1.164},
    {20, 84, 74, 8, 1, 3.28, 108.09, 4.36, 8.23, 104.865, -0.44},
};

class LevelFiguresPerLevel : public testing::TestWithParam<LevelFigure> {};

// Runs once for each row of FIGURES. The record count is asserted first, because the remaining
// figures mean little when records are missing or added.
TEST_P(LevelFiguresPerLevel, CountsExtentsAndFinishGate) {
    const LevelFigure& f = GetParam();
    const auto records = LevelStore::level(f.level);
    ASSERT_EQ(static_cast<int>(records.size()), f.records);
    int terrain = 0, sensor = 0, solid = 0;
    std::vector<const LevelRecord*> finishes;
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    for (const auto& r : records) {
        EXPECT_EQ(std::string_view(r.type), "rectangle");
        EXPECT_EQ(r.bodyType, 0);
        if (isTerrain(r)) {
            ++terrain;
            for (const Point& p : corners(r)) {
                xMin = std::min(xMin, p.x);
                xMax = std::max(xMax, p.x);
                yMin = std::min(yMin, p.y);
                yMax = std::max(yMax, p.y);
            }
        } else if (isHazard(r)) {
            // The conditional yields the counter itself, not its value, so the increment lands on
            // the chosen one.
            ++(r.sensor ? sensor : solid);
        } else {
            // Any fourth kind of record ends the test here, so a misspelt name cannot slip through
            // as a gate.
            ASSERT_TRUE(isFinish(r)) << r.name;
            finishes.push_back(&r);
        }
    }
    EXPECT_EQ(terrain, f.terrain);
    EXPECT_EQ(sensor, f.sensorHazards);
    EXPECT_EQ(solid, f.solidHazards);
    // The extents are computed through sine and cosine and listed to two decimals, hence the
    // tolerance; the gate's position below is read straight from the record and must match.
    EXPECT_NEAR(xMin, f.xMin, 0.05);
    EXPECT_NEAR(xMax, f.xMax, 0.05);
    EXPECT_NEAR(yMin, f.yMin, 0.05);
    EXPECT_NEAR(yMax, f.yMax, 0.05);
    // An assertion, since front() on an empty vector is undefined.
    ASSERT_EQ(finishes.size(), 1u);
    const LevelRecord& gate = *finishes.front();
    EXPECT_DOUBLE_EQ(gate.x, f.finishX);
    EXPECT_DOUBLE_EQ(gate.y, f.finishY);
    // The gate stands at rotation 0, so this is half its vertical reach: 6.0 makes it 12 units
    // tall, and level 1's 2.905 makes it 5.81.
    EXPECT_DOUBLE_EQ(gate.width, f.level == 1 ? 2.905 : 6.0);
    EXPECT_GE(gate.height, 0.367);
    EXPECT_LE(gate.height, 1.708);
    EXPECT_EQ(gate.rotation, 0.0);
    // Level 16 alone has a gate that is not a sensor.
    EXPECT_EQ(gate.sensor, f.level != 16);
}

// The generator gives each case a readable name such as Level7. Names must be unique within the
// suite, so two rows must not share a level.
INSTANTIATE_TEST_SUITE_P(AllLevels, LevelFiguresPerLevel, testing::ValuesIn(FIGURES),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// Copies the records of all levels, in level order, into one list that callers can walk without
// regard to levels.
std::vector<LevelRecord> allRecords() {
    std::vector<LevelRecord> out;
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n)
        for (const auto& r : LevelStore::level(n)) out.push_back(r);
    return out;
}

// The totals are the column sums of FIGURES: 1415 boards, 164 sensor and 19 solid hazards make
// 1598, and the 20 gates bring that to 1618.
TEST(LevelFigures, TotalsAndValueRanges) {
    const auto all = allRecords();
    EXPECT_EQ(all.size(), 1618u);
    int terrain = 0, sensor = 0, solid = 0;
    double twMin = 1e9, twMax = -1e9, trMin = 1e9, trMax = -1e9;
    double hwMin = 1e9, hwMax = -1e9, hhMin = 1e9, hhMax = -1e9;
    for (const auto& r : all) {
        if (isTerrain(r)) {
            ++terrain;
            // Half the thickness, so each board is 0.2 units thick.
            EXPECT_EQ(r.height, 0.1);
            EXPECT_FALSE(r.sensor);
            twMin = std::min(twMin, r.width);
            twMax = std::max(twMax, r.width);
            trMin = std::min(trMin, r.rotation);
            trMax = std::max(trMax, r.rotation);
        } else if (isHazard(r)) {
            ++(r.sensor ? sensor : solid);
            // With no rotation a hazard's box is axis-aligned, which lets the kill floor test read
            // height as its horizontal half-extent.
            EXPECT_EQ(r.rotation, 0.0);
            hwMin = std::min(hwMin, r.width);
            hwMax = std::max(hwMax, r.width);
            hhMin = std::min(hhMin, r.height);
            hhMax = std::max(hhMax, r.height);
        }
    }
    EXPECT_EQ(terrain, 1415);
    EXPECT_EQ(sensor, 164);
    EXPECT_EQ(solid, 19);
    EXPECT_DOUBLE_EQ(twMin, 0.03);
    EXPECT_DOUBLE_EQ(twMax, 14.758);
    // With the quarter turn added, the boards' angles run from about 0.0008 to 6.2828, just inside
    // one full turn.
    EXPECT_DOUBLE_EQ(trMin, -1.57);
    EXPECT_DOUBLE_EQ(trMax, 4.712);
    // Zero is a legal hazard width: such a zone has no vertical reach, like the one listed for
    // level 4 further down.
    EXPECT_DOUBLE_EQ(hwMin, 0.0);
    EXPECT_DOUBLE_EQ(hwMax, 1.917);
    EXPECT_DOUBLE_EQ(hhMin, 0.012);
    EXPECT_DOUBLE_EQ(hhMax, 54.709);
}

struct Telling {
    int level;
    const char* name;
    double x, y, width, height, rotation;
    bool sensor;
};

// Every field is compared exactly, so a record nudged by 0.001 no longer counts as held.
bool holds(int level, const Telling& t) {
    for (const auto& r : LevelStore::level(level))
        if (std::string_view(r.name) == t.name && r.x == t.x && r.y == t.y && r.width == t.width &&
            r.height == t.height && r.rotation == t.rotation && r.sensor == t.sensor)
            return true;
    return false;
}

TEST(LevelFigures, TellingRecordsStandInTheirLevels) {
    const Telling cases[] = {
        {2, "finish", 103.406, 1.214, 6, 1.526, 0, true},
        {20, "death", 54.626, 8.375, 0.375, 54.709, 0, true},
        {19, "terrain", 56.477, 7.325, 1.283, 0.1, 1.582, false},
        {4, "death", 99.408, 5.965, 0, 0.012, 0, true},
    };
    for (const auto& t : cases) EXPECT_TRUE(holds(t.level, t)) << "level " << t.level << " " << t.name;
}

TEST(LevelFigures, Level19BlockIsClosedByThreeMoreBoards) {
    // The flat board's ends meet two nearly upright boards, and those meet the block's top.
    const auto level = LevelStore::level(19);
    // The rotation must match exactly while the position is only approximate; the first match in
    // record order wins. The pointer refers into `level`, which has to outlive it.
    auto find = [&](double rotation, double xNear, double yNear) -> const LevelRecord* {
        for (const auto& r : level)
            if (isTerrain(r) && r.rotation == rotation && std::abs(r.x - xNear) < 0.1 && std::abs(r.y - yNear) < 0.5)
                return &r;
        return nullptr;
    };
    const LevelRecord* left = find(3.112, 55.18, 6.9);
    const LevelRecord* right = find(-0.027, 57.75, 6.9);
    const LevelRecord* top = find(4.703, 56.45, 6.5);
    // All three pointers are dereferenced below, so a missing board must stop the test here.
    ASSERT_TRUE(left && right && top);
    const auto [b0, b1] = ends(LevelRecord{"rectangle", "terrain", 56.477, 7.325, 1.283, 0.1, 1.582, false, 0});
    // Touching ends need not coincide exactly; 0.02 is a tenth of a board's thickness.
    auto near = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < 0.02; };
    const auto [l0, l1] = ends(*left);
    const auto [r0, r1] = ends(*right);
    const auto [t0, t1] = ends(*top);
    EXPECT_TRUE(near(b1, l0));  // bottom runs leftwards into the left side
    EXPECT_TRUE(near(l1, t0));
    EXPECT_TRUE(near(t1, r0));
    EXPECT_TRUE(near(r1, b0));
}

// A strip is a hazard whose height, its horizontal half-extent, exceeds 20, so it is more than 40
// units wide. Listed levels must have exactly one, and the others none.
TEST(LevelFigures, KillFloorsRunUnderTheirCourses) {
    const int withKillFloor[] = {3, 4, 6, 8, 9, 11, 12, 16, 17, 20};
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n) {
        int strips = 0;
        for (const auto& r : LevelStore::level(n))
            if (isHazard(r) && r.height > 20) ++strips;
        const bool expected = std::find(std::begin(withKillFloor), std::end(withKillFloor), n) != std::end(withKillFloor);
        EXPECT_EQ(strips, expected ? 1 : 0) << "level " << n;
    }
}

// The top of the highest board that the vertical line at x crosses below y, or NaN.
double groundBelow(std::span<const LevelRecord> level, double x, double y) {
    // NaN stands for no ground found, and the comparison further down relies on it.
    double best = std::numeric_limits<double>::quiet_NaN();
    for (const auto& r : level) {
        if (!isTerrain(r)) continue;
        const auto c = corners(r);
        const Point quad[4] = {c[0], c[1], c[3], c[2]};  // in order round the box
        for (int i = 0; i < 4; ++i) {
            const Point a = quad[i], b = quad[(i + 1) % 4];
            // A vertical edge is skipped because the interpolation divides by b.x - a.x; the
            // neighbouring edges still cover its end points.
            if (a.x == b.x || x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
            const double cy = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            // Any comparison with NaN is false, so the negated test accepts the first crossing.
            // After that only a smaller cy, a higher crossing, replaces it. Written as cy < best,
            // it would never accept one.
            if (cy >= y && !(cy >= best)) best = cy;
        }
    }
    return best;
}

TEST(LevelFigures, BothEndsStandAWallAboveTheGroundBeforeThem) {
    // A bike that reverses off the start or runs on past the finish meets a wall (or post) at
    // least this high at the level's end, instead of falling out of the world.
    constexpr double WALL = 1.0;
    // A board belongs to the end if any corner lies this close to the outermost x; then all its
    // corners count towards the top, even those further in.
    constexpr double END_ZONE = 0.5;
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n) {
        const auto level = LevelStore::level(n);
        double xMin = 1e9, xMax = -1e9;
        const LevelRecord* gate = nullptr;
        for (const auto& r : level) {
            if (isFinish(r)) gate = &r;
            if (!isTerrain(r)) continue;
            for (const Point& p : corners(r)) {
                xMin = std::min(xMin, p.x);
                xMax = std::max(xMax, p.x);
            }
        }
        ASSERT_NE(gate, nullptr);
        // The start stands 1.8 to 3 units in from the left end, on flat ground.
        const double startGround = groundBelow(level, xMin + 2.0, -1e9);
        // The search begins at the gate's upper edge, so boards above the gate are ignored: in
        // level 2 that is 1.214 - 6 = -4.786.
        const double finishGround = groundBelow(level, gate->x, gate->y - gate->width);
        for (bool left : {true, false}) {
            const double edge = left ? xMin : xMax;
            double top = 1e9;
            for (const auto& r : level) {
                if (!isTerrain(r)) continue;
                const auto c = corners(r);
                const bool atEnd = std::any_of(c.begin(), c.end(), [&](const Point& p) { return std::abs(p.x - edge) <= END_ZONE; });
                if (atEnd)
                    for (const Point& p : c) top = std::min(top, p.y);
            }
            const double ground = left ? startGround : finishGround;
            // y grows downwards, so ground minus top is the height of the wall. If groundBelow
            // found nothing, the NaN fails this comparison too.
            EXPECT_GE(ground - top, WALL) << "level " << n << ": the " << (left ? "left" : "right") << " end stands "
                                          << ground - top << " above the ground before it";
        }
    }
}

// Each board adds its two ends in a row, so i / 2 is the board's index, and comparing the halves
// keeps a point from matching itself or its own board's other end.
TEST(LevelFigures, BoardsTraceClosedOutlines) {
    std::vector<Point> points;
    for (const auto& r : allRecords())
        if (isTerrain(r)) {
            const auto [a, b] = ends(r);
            points.push_back(a);
            points.push_back(b);
        }
    std::size_t matched = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = 0; j < points.size(); ++j)
            if (i / 2 != j / 2 && std::hypot(points[i].x - points[j].x, points[i].y - points[j].y) <= 0.02) {
                ++matched;
                break;
            }
    // 1415 boards give 2830 ends, of which at least 2405 must lie within 0.02 of another board's
    // end.
    EXPECT_GE(matched, static_cast<std::size_t>(0.85 * static_cast<double>(points.size())));
}

TEST(LevelFigures, FlatUprightAndSlopedBoardMix) {
    // Five degrees, about 0.087 as a sine. Taking absolute values makes a board that runs
    // leftwards as flat as one that runs rightwards.
    const double tolerance = std::sin(5.0 * std::numbers::pi / 180.0);
    int flat = 0, upright = 0, sloped = 0;
    for (const auto& r : allRecords()) {
        if (!isTerrain(r)) continue;
        const double a = builtAngle(r);
        if (std::abs(std::sin(a)) <= tolerance) ++flat;
        else if (std::abs(std::cos(a)) <= tolerance) ++upright;
        else ++sloped;
    }
    // The three expected counts add up to the 1415 boards, and each may drift by five percent,
    // about 25 boards for the first two and 19 for the last.
    EXPECT_NEAR(flat, 512, 0.05 * 512);
    EXPECT_NEAR(upright, 506, 0.05 * 506);
    EXPECT_NEAR(sloped, 397, 0.05 * 397);
}

}  // namespace
