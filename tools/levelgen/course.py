"""The level model and the course builder the designs are written with.

Coordinates are world units, y downward. A course is traced along the *board centre line*: the
ground surface a wheel touches lies HALF_THICKNESS above it. Ground bodies are closed outlines:
the top path left to right, the right side down, the bottom leftwards, the left side up.
"""

import math

from geometry import HALF_THICKNESS, rect

PX = 30.0  # level pixels per world unit
MAX_BOARD = 29.516  # longest board: half-extent 14.758
POST_LEAN = 0.125  # an end post leans 1 in 8 (7 degrees): a sloped board in the board mix

# Prop sizes in level pixels (the prop artwork's natural size).
PROP_SIZES = {
    "Snowball": (40, 40, "C"), "Barrel": (36, 36, "C"), "Crate": (40, 40, "B"),
    "IceBlock": (40, 40, "B"), "Log": (120, 20, "B"), "Plank": (160, 12, "B"),
}


def _r(v):
    return round(v + 0.0, 3)


class Level:
    def __init__(self, n, figures, look):
        self.n = n
        self.figures = figures
        self.look = look
        self.polys = []      # {"pts": [...], "kind": "ground"|"block"|"pivot", "fixed": bool}
        self.hazards = []    # {"x","y","w","h","sensor","kind"}
        self.finish = None
        self.props = []      # {"cls","shape","density","x","y","wpx","hpx"}
        self.checkpoints = []  # (x, surface y)
        self.start = None    # bike centre, world units
        self.tops = []       # top paths of ground bodies (for scenery and checks)
        self.notes = []      # scenery hints: (kind, x, surface y)
        self.jumps = []      # (lip x, lip y, take-off angle, landing x, landing y)

    # -- pieces ---------------------------------------------------------------------------------
    def polygon(self, pts, kind="ground", fixed=False, ntop=0):
        pts = [(_r(x), _r(y)) for x, y in pts]
        self.polys.append({"pts": pts, "kind": kind, "fixed": fixed, "ntop": ntop})
        return self.polys[-1]

    def block(self, x1, y1, x2, y2, kind="block"):
        """A floating box of boards whose centre lines are the given rectangle."""
        return self.polygon([(x1, y1), (x2, y1), (x2, y2), (x1, y2)], kind)

    def end_post(self, x, foot, top, lean=POST_LEAN):
        """A single board from a ground body's end corner (x, foot) up to `top`, leaning in over
        the body by `lean` of its height: it closes a level end that has no room behind the
        start for a wall with a top of its own."""
        self.polys.append({"pts": [(_r(x), _r(foot)), (_r(x + lean * (foot - top)), _r(top))],
                           "kind": "post", "fixed": True, "ntop": 0})
        return self.polys[-1]

    def hazard(self, x1, y1, x2, y2, kind, sensor=True):
        """A hazard zone covering x1..x2, y1..y2 (stored: width vertical, height horizontal)."""
        self.hazards.append({"x": _r((x1 + x2) / 2), "y": _r((y1 + y2) / 2),
                             "w": _r((y2 - y1) / 2), "h": _r((x2 - x1) / 2),
                             "sensor": sensor, "kind": kind})
        return self.hazards[-1]

    def hazard_raw(self, x, y, w, h, kind, sensor=True):
        self.hazards.append({"x": x, "y": y, "w": w, "h": h, "sensor": sensor, "kind": kind})

    def prop(self, cls, x, y, density):
        wpx, hpx, shape = PROP_SIZES[cls]
        self.props.append({"cls": cls, "shape": shape, "density": density,
                           "x": _r(x), "y": _r(y), "wpx": wpx, "hpx": hpx})

    def checkpoint(self, x, surface):
        self.checkpoints.append((_r(x), _r(surface)))

    def kill_floor(self):
        """A freezing-water strip under the whole course."""
        x0, x1 = self.figures["xext"]
        y1 = self.figures["yext"][1]
        self.hazard(0.0, y1 - 0.275, min(x1 + 0.5, 109.3), y1 + 0.475, "killfloor")


class Course:
    """A cursor walking the ground's top path; gaps close one body and open the next."""

    def __init__(self, lv, x, y, bottom, wall_top=None, wall_w=0.6):
        self.lv = lv
        self.bottom = bottom
        self.left_taper = False
        self.pts = []
        if wall_top is not None:
            self.pts = [(x, wall_top), (x + wall_w, wall_top), (x + wall_w, y)]
        else:
            self.pts = [(x, y)]

    @property
    def x(self):
        return self.pts[-1][0]

    @property
    def y(self):
        return self.pts[-1][1]

    @property
    def surface(self):
        return self.y - HALF_THICKNESS

    def to(self, x, y):
        x, y = _r(x), _r(y)
        if len(self.pts) >= 2:
            (ax, ay), (bx, by) = self.pts[-2], self.pts[-1]
            cross = (bx - ax) * (y - by) - (by - ay) * (x - bx)
            dot = (bx - ax) * (x - bx) + (by - ay) * (y - by)
            if abs(cross) < 1e-9 and dot > 0:
                self.pts[-1] = (x, y)  # one board for a straight run
                return self
        if (x, y) != self.pts[-1]:
            self.pts.append((x, y))
        return self

    def jump(self, gap, drop, angle, kick=2.4, hazard="water", land=1.8, **kw):
        """A kicker whose lip rises at `angle` degrees, a gap, and a landing ramp whose top is
        `drop` below the ground before the kicker."""
        rise = kick * math.tan(math.radians(angle))
        self.slope(kick, -rise)
        self.gap(gap, drop + rise, hazard=hazard, **kw)
        return self.slope(land, land * 0.14)

    def flat(self, length):
        return self.to(self.x + length, self.y)

    def slope(self, length, dy):
        return self.to(self.x + length, self.y + dy)

    def step(self, dy):
        return self.to(self.x, self.y + dy)

    def curve(self, length, dy, n=2):
        """A smooth change of height by dy (eased at both ends)."""
        x0, y0 = self.x, self.y
        for i in range(1, n + 1):
            t = i / n
            self.to(x0 + length * t, y0 + dy * (1 - math.cos(math.pi * t)) / 2)
        return self

    def hump(self, length, height, n=4):
        """A roller: up by `height` and back down (negative height: a dip)."""
        x0, y0 = self.x, self.y
        for i in range(1, n + 1):
            t = i / n
            self.to(x0 + length * t, y0 - height * (1 - math.cos(2 * math.pi * t)) / 2)
        return self

    def roll(self, length, height=0.2):
        """A low swell in an otherwise flat stretch."""
        return self.hump(length, height, n=2)

    def close(self, right_taper=True):
        pts = self.pts
        x0, x1 = pts[0][0], pts[-1][0]
        right = self._side(pts[-1], +1) if right_taper and self.lv.figures["kill_floor"] else []
        left = self._side(pts[0], -1) if self.left_taper else []
        bx1 = right[-1][0] if right else x1
        bx0 = left[0][0] if left else x0
        bottom = [(bx1, self.bottom)]
        # Long bottoms are laid as several boards of at most MAX_BOARD.
        xs = bx1
        while xs - bx0 > MAX_BOARD + 2.0:
            xs -= MAX_BOARD
            bottom.append((xs, self.bottom))
        if xs - bx0 > MAX_BOARD:
            xs = (xs + bx0) / 2
            bottom.append((xs, self.bottom))
        bottom.append((bx0, self.bottom))
        if right:
            bottom = right[:-1] + bottom
        if left:
            bottom = bottom + left[1:]
        poly = self.lv.polygon(pts + bottom, ntop=len(pts))
        self.lv.tops.append([(_r(x), _r(y)) for x, y in pts])
        return poly

    def _side(self, top, sign):
        """A gap-side wall: upright below the lip, then drawn in under the body.
        Returned in outline order (down the right side, or up to the left lip)."""
        x, y = top
        depth = self.bottom - y
        if depth < 1.8:
            return []
        taper = min(0.9, (depth - 1.0) * 0.45)
        knee = (x, y + 0.8)
        foot = (x - sign * taper, self.bottom)
        return [knee, foot] if sign > 0 else [foot, knee]

    def gap(self, length, dy=0.0, hazard="water", bottom=None, depth=None):
        """Ends this body; the next one starts `length` on, `dy` lower (negative: higher)."""
        xa, ya = self.x, self.y
        (px, py), _ = self.pts[-2], None
        self.lv.jumps.append((xa, ya, math.atan2(ya - py, xa - px), xa + length, ya + dy))
        self.close()
        if bottom is not None:
            self.bottom = bottom
        xb = xa + length
        if hazard == "water":
            top = self.bottom - (depth if depth is not None else 0.9)
            self.lv.hazard(xa, top, xb, self.bottom - 0.2, "water")
        elif hazard == "spikes":
            self.lv.hazard(xa, self.bottom - 1.0, xb, self.bottom - 0.2, "spikes")
        self.pts = [(_r(xb), _r(ya + dy))]
        self.left_taper = self.lv.figures["kill_floor"]
        return self

    # -- features --------------------------------------------------------------------------------
    def trench(self, width, depth, kind="spikes", sensor=True):
        """A notch in the ground; spikes at its floor (narrow ones are rolled over)."""
        self.step(depth)
        x1, floor = self.x, self.y
        self.flat(width)
        if kind:
            t = HALF_THICKNESS
            self.lv.hazard(x1 + t, floor - t - 0.45, self.x - t, floor - t, kind, sensor)
        self.step(-depth)
        return self

    def spikebed(self, length, height=0.4, sensor=True, kind="spikes"):
        """Spikes standing on a flat stretch: jump them."""
        s = self.surface
        self.lv.hazard(self.x, s - height, self.x + length, s, kind, sensor)
        return self.flat(length)

    def icicles(self, length, clearance, thickness=0.5, hang=0.45, sensor=True):
        """A flat stretch under an ice ceiling with icicles; `clearance` from ground to tips."""
        s = self.surface
        tips = s - clearance
        ceil = tips - hang - HALF_THICKNESS
        self.lv.block(self.x, ceil - thickness, self.x + length, ceil, kind="ceiling")
        self.lv.hazard(self.x + 0.2, tips - hang, self.x + length - 0.2, tips, "icicles", sensor)
        return self.flat(length)

    def ceiling(self, length, clearance, thickness=0.8):
        s = self.surface
        ceil = s - clearance - HALF_THICKNESS
        self.lv.block(self.x, ceil - thickness, self.x + length, ceil, kind="ceiling")
        return self.flat(length)

    def seesaw(self, lead=3.0, tail=3.4, pivot=0.75):
        """A plank balanced on a wedge, its near end down: ride up, tip over, ride down."""
        self.flat(lead)
        self.slope(0.7, -pivot)
        ax, ay = self.x, self.y
        self.slope(0.7, pivot)
        self.flat(tail)
        top = ay - HALF_THICKNESS * 0.75 - 0.2 - 0.03
        self.lv.prop("Plank", ax - 0.35, top, 1.0)
        self.lv.notes.append(("seesaw", ax, ay))
        return self

    def log_bridge(self, pit=3.0, depth=1.3):
        """A log laid in a notch over a spike pit, its top flush with the ground."""
        ledge = 0.65
        self.step(0.69)
        self.flat(ledge)
        lx = self.x
        ledge_surface = self.y - HALF_THICKNESS
        self.trench(pit, depth)
        self.flat(ledge)
        self.step(-0.69)
        self.lv.prop("Log", lx + pit / 2, ledge_surface - 20 / PX / 2 - 0.01, 1.0)
        return self

    def box_bridge(self, cls="Crate", count=2, density=1.0):
        """A pit holding a row of boxes whose tops are flush with the ground."""
        size = 40 / PX
        inner = count * size + 0.06
        depth = size + 0.01
        self.step(depth)
        x1 = self.x
        self.flat(inner + 2 * HALF_THICKNESS)
        floor = self.y - HALF_THICKNESS
        for i in range(count):
            self.lv.prop(cls, x1 + HALF_THICKNESS + 0.03 + size * (i + 0.5), floor - size / 2 - 0.01,
                         density)
        self.step(-depth)
        return self

    def ball_trench(self, cls="Snowball", depth=1.0):
        """A snowball wedged in a narrow gap: roll over it or push it through."""
        size = PROP_SIZES[cls][0] / PX
        width = size + 0.07 + 2 * HALF_THICKNESS
        self.step(depth)
        x1 = self.x
        self.flat(width)
        floor = self.y - HALF_THICKNESS
        self.lv.prop(cls, x1 + width / 2, floor - size / 2 - 0.01, 0.5)
        self.step(-depth)
        return self

    def place(self, cls, offset, density, lift=0.0):
        """A prop resting on the flat ground `offset` ahead of the cursor."""
        wpx, hpx, _ = PROP_SIZES[cls]
        self.lv.prop(cls, self.x + offset, self.surface - hpx / PX / 2 - 0.01 - lift, density)
        return self

    def stack(self, cls, offset, density, rows=2):
        size = PROP_SIZES[cls][1] / PX
        for i in range(rows):
            self.lv.prop(cls, self.x + offset, self.surface - size * (i + 0.5) - 0.01 - 0.02 * i,
                         density)
        return self

    def checkpoint(self, offset=1.0):
        self.lv.checkpoint(self.x + offset, self.surface)
        return self

    def stairs(self, count, run, rise):
        """Steps down (rise > 0) or up (rise < 0)."""
        for _ in range(count):
            self.flat(run)
            self.step(rise)
        return self

    def note(self, kind, offset=0.0):
        self.lv.notes.append((kind, self.x + offset, self.surface))
        return self

    def finish_run(self, edge=None):
        """Rides to the finish gate, then the end wall; closes the last body."""
        lv = self.lv
        fx, fy = lv.figures["finish"]
        fw = lv.figures["finish_w"]
        fh = lv.figures["finish_h"]
        xmax = lv.figures["xext"][1]
        ymin = lv.figures["yext"][0]
        gate_bottom = fy + fw
        if edge is None:
            edge = min(gate_bottom, self.bottom - 1.2) + HALF_THICKNESS
        target_x = fx - fh - 3.5
        lv.run_in = (self.x, self.y, target_x, edge)
        if self.x > target_x - 0.5:
            raise SystemExit(f"level {lv.n}: course runs to x {self.x:.2f}, past the finish run")
        if abs(self.y - edge) > 0.3:
            dist = target_x - self.x
            self.curve(dist, edge - self.y, n=3)
        else:
            self.to(target_x, edge)
        wall_x = xmax - HALF_THICKNESS
        self.to(wall_x - 0.6, edge)
        self.to(wall_x - 0.6, ymin + HALF_THICKNESS)
        self.to(wall_x, ymin + HALF_THICKNESS)
        lv.finish = {"x": fx, "y": fy, "w": fw, "h": fh,
                     "sensor": lv.figures["finish_sensor"]}
        self.close(right_taper=False)
        return self


def ground_surface_at(lv, x):
    """Top surface y of the ground under x (the lowest-y top path point), or None over a gap."""
    best = None
    for top in lv.tops:
        for (x1, y1), (x2, y2) in zip(top, top[1:]):
            if x1 < x2 and x1 <= x <= x2:
                y = y1 + (y2 - y1) * (x - x1) / (x2 - x1)
                if best is None or y < best:
                    best = y
    return None if best is None else best - HALF_THICKNESS


__all__ = ["Level", "Course", "PX", "PROP_SIZES", "ground_surface_at", "rect"]
