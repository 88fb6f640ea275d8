"""Checks run on every generation: the figures the levels must hold, where props and markers
stand at the start, how the jumps measure up, and that the art draws every record."""

import math
import xml.etree.ElementTree as ET

from geometry import (board_ends, box_corners, circle_polygon_overlap, orientation_kind,
                      polygons_overlap, record_corners)
from figures import BOARD_MIX, FIGURES, KILL_FLOOR_LEVELS
from course import PX

# The bike at its start marker, world units relative to the marker.
WHEELS = [(-1.0, 0.53), (1.07, 0.53)]
WHEEL_RADIUS = 0.467
RIDER_BOX = (-0.2, -0.67, 0.47, 0.87)  # centre and full size, drawn generously


class Problems(list):
    def need(self, ok, message):
        if not ok:
            self.append(message)


def figure_problems(all_records):
    """Everything the level data must hold, per level and over all levels."""
    p = Problems()
    totals = {"records": 0, "terrain": 0, "sensor": 0, "solid": 0}
    mix = {"flat": 0, "upright": 0, "sloped": 0}
    ends = []
    tw, trot, hw, hh, fh = [], [], [], [], []
    for n, recs in all_records.items():
        f = FIGURES[n]
        terrain = [r for r in recs if r["name"] == "terrain"]
        death = [r for r in recs if r["name"] == "death"]
        finish = [r for r in recs if r["name"] == "finish"]
        sensor = sum(1 for r in death if r["sensor"])
        p.need(len(recs) == f["records"], f"level {n}: {len(recs)} records, want {f['records']}")
        p.need(len(terrain) == f["terrain"], f"level {n}: {len(terrain)} boards, want {f['terrain']}")
        p.need(sensor == f["sensor"] and len(death) - sensor == f["solid"],
               f"level {n}: hazards {sensor}/{len(death) - sensor}, want {f['sensor']}/{f['solid']}")
        p.need(len(finish) == 1, f"level {n}: {len(finish)} finish records")
        if finish:
            g = finish[0]
            p.need((g["x"], g["y"]) == f["finish"], f"level {n}: finish at {g['x']}, {g['y']}")
            p.need(g["width"] == f["finish_w"] and 0.367 <= g["height"] <= 1.708,
                   f"level {n}: finish size {g['width']} x {g['height']}")
            p.need(g["sensor"] == f["finish_sensor"], f"level {n}: finish sensor flag")
            fh.append(g["height"])
        xs, ys = [], []
        for r in terrain:
            for cx, cy in record_corners(r):
                xs.append(cx)
                ys.append(cy)
            mix[orientation_kind(r)] += 1
            ends.extend(board_ends(r))
            tw.append(r["width"])
            trot.append(r["rotation"])
            p.need(r["height"] == 0.1 and not r["sensor"], f"level {n}: board {r}")
        for got, want, axis in ((min(xs), f["xext"][0], "x min"), (max(xs), f["xext"][1], "x max"),
                                (min(ys), f["yext"][0], "y min"), (max(ys), f["yext"][1], "y max")):
            p.need(abs(got - want) <= 0.03, f"level {n}: terrain {axis} {got:.3f}, want {want}")
        strips = [r for r in death if r["height"] > 20]
        p.need(len(strips) == (1 if n in KILL_FLOOR_LEVELS else 0),
               f"level {n}: {len(strips)} kill floors")
        for r in death + finish:
            p.need(r["rotation"] == 0, f"level {n}: rotated {r['name']}")
        for r in death:
            hw.append(r["width"])
            hh.append(r["height"])
        totals["records"] += len(recs)
        totals["terrain"] += len(terrain)
        totals["sensor"] += sensor
        totals["solid"] += len(death) - sensor
    p.need(totals == {"records": 1618, "terrain": 1415, "sensor": 164, "solid": 19},
           f"totals {totals}")
    p.need((min(tw), max(tw)) == (0.03, 14.758), f"board widths {min(tw)} .. {max(tw)}")
    p.need((min(trot), max(trot)) == (-1.57, 4.712), f"board rotations {min(trot)} .. {max(trot)}")
    p.need((min(hw), max(hw)) == (0.0, 1.917), f"hazard widths {min(hw)} .. {max(hw)}")
    p.need((min(hh), max(hh)) == (0.012, 54.709), f"hazard heights {min(hh)} .. {max(hh)}")
    p.need((min(fh), max(fh)) == (0.367, 1.708), f"finish heights {min(fh)} .. {max(fh)}")
    matched = _matched_ends(ends)
    p.need(matched >= 0.85 * len(ends), f"only {matched} of {len(ends)} board ends meet another")
    for k, want in BOARD_MIX.items():
        p.need(abs(mix[k] - want) <= 0.05 * want, f"{mix[k]} {k} boards, want about {want}")
    return p, mix, matched, len(ends)


def _matched_ends(ends):
    cells = {}
    for i, (x, y) in enumerate(ends):
        cells.setdefault((round(x / 0.05), round(y / 0.05)), []).append(i)
    matched = 0
    for i, (x, y) in enumerate(ends):
        cx, cy = round(x / 0.05), round(y / 0.05)
        ok = False
        for gx in (cx - 1, cx, cx + 1):
            for gy in (cy - 1, cy, cy + 1):
                for j in cells.get((gx, gy), ()):
                    if j != i and i // 2 != j // 2 and math.hypot(ends[j][0] - x, ends[j][1] - y) <= 0.02:
                        ok = True
        matched += ok
    return matched


def _terrain_shapes(recs):
    return [record_corners(r) for r in recs if r["name"] == "terrain"]


def placement_problems(lv, recs):
    """Props, checkpoints and the bike must not start inside the ground or each other."""
    p = Problems()
    boards = _terrain_shapes(recs)
    hazards = [record_corners(r) for r in recs if r["name"] == "death"]
    shapes = []
    for pr in lv.props:
        w, h = pr["wpx"] / PX / 2, pr["hpx"] / PX / 2
        if pr["shape"] == "C":
            shapes.append(("circle", pr["x"], pr["y"], w, pr["cls"]))
        else:
            shapes.append(("box", box_corners(pr["x"], pr["y"], w, h, 0.0), pr["cls"]))
    for x, s in lv.checkpoints:
        shapes.append(("box", box_corners(x, s - 1.5, 0.4, 1.5, 0.0), "checkpoint"))
    sx, sy = lv.start
    for wx, wy in WHEELS:
        shapes.append(("circle", sx + wx, sy + wy, WHEEL_RADIUS, "bike wheel"))
    rx, ry, rw, rh = RIDER_BOX
    shapes.append(("box", box_corners(sx + rx, sy + ry, rw / 2, rh, 0.0), "rider"))

    def hits(shape, poly, slack):
        if shape[0] == "circle":
            return circle_polygon_overlap(shape[1], shape[2], shape[3], poly, slack)
        return polygons_overlap(shape[1], poly, slack)

    for shape in shapes:
        name = shape[-1]
        for poly in boards:
            p.need(not hits(shape, poly, 0.005), f"level {lv.n}: {name} starts inside terrain")
        if name.startswith("bike") or name == "rider":
            for poly in hazards:
                p.need(not hits(shape, poly, 0.0), f"level {lv.n}: {name} starts in a hazard")
    props = [s for s in shapes if s[-1] not in ("checkpoint", "bike wheel", "rider")]
    for i, a in enumerate(props):
        for b in props[i + 1:]:
            poly = b[1] if b[0] == "box" else box_corners(b[1], b[2], b[3], b[3], 0.0)
            if b[0] == "circle" and a[0] == "circle":
                over = math.hypot(a[1] - b[1], a[2] - b[2]) < a[3] + b[3] - 0.005
            else:
                over = hits(a, poly, 0.005) if b[0] == "box" else hits(b, a[1], 0.005)
            p.need(not over, f"level {lv.n}: {a[-1]} and {b[-1]} overlap")
    return p


# A level end is closed by terrain standing at least END_WALL above the ground the bike reaches
# it on (within END_ZONE of the level's outermost board, with no way through below that height),
# or by a kill floor reaching far enough past the end to catch a bike that leaves it at
# RUN_OFF_SPEED (the bike reverses at under 7 u/s).
END_WALL = 1.0
END_ZONE = 0.5
RUN_OFF_SPEED = 10.0
GRAVITY = 9.0


def _span_at_x(poly, x):
    """The y range where the vertical line at x crosses the convex polygon, or None."""
    ys = []
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if x1 == x2:
            if abs(x - x1) < 1e-9:
                ys += [y1, y2]
        elif min(x1, x2) <= x <= max(x1, x2):
            ys.append(y1 + (y2 - y1) * (x - x1) / (x2 - x1))
    return (min(ys), max(ys)) if ys else None


def _span_at_y(poly, y):
    """The x range where the horizontal line at y crosses the convex polygon, or None."""
    flipped = [(py, px) for px, py in poly]
    return _span_at_x(flipped, y)


def _ground_below(boards, x, y):
    """The top of the highest board under the point (x, y), or None."""
    tops = [span[0] for span in (_span_at_x(b, x) for b in boards) if span and span[0] >= y]
    return min(tops) if tops else None


def _open_end(lv, recs, side):
    """Why the level's `side` ("left" or "right") end lets a bike out of the world, or None."""
    boards = _terrain_shapes(recs)
    xs = [px for b in boards for px, _ in b]
    edge = min(xs) if side == "left" else max(xs)
    out = -1.0 if side == "left" else 1.0
    if side == "left":
        what = "the start"
        x_ref, y_ref = lv.start
    else:
        what = "the finish"
        gate = next(r for r in recs if r["name"] == "finish")
        x_ref, y_ref = gate["x"], gate["y"] - gate["width"]
    ground = _ground_below(boards, x_ref, y_ref)
    if ground is None:
        return f"no ground under {what} (x {x_ref:.2f})"
    # A kill floor that catches a bike leaving the end at speed closes it as well as a wall.
    for r in recs:
        if r["name"] != "death" or not r["sensor"]:
            continue
        top = r["y"] - r["width"]
        if top <= ground:
            continue
        run_off = RUN_OFF_SPEED * math.sqrt(2 * (top - ground) / GRAVITY)
        reach = (r["x"] - r["height"]) if side == "left" else (r["x"] + r["height"])
        if (edge - reach) * -out >= run_off and r["x"] - r["height"] <= edge <= r["x"] + r["height"]:
            return None
    # The outermost boards stand high enough above that ground...
    steps = int(END_ZONE / 0.05)
    column = [_ground_below(boards, edge - out * (0.01 + k * 0.05), -1e9) for k in range(steps + 1)]
    highest = min((c for c in column if c is not None), default=None)
    if highest is None or ground - highest < END_WALL - 1e-9:
        rise = 0.0 if highest is None else max(0.0, ground - highest)
        return (f"the ground from {what} (x {x_ref:.2f}) ends at x {edge:.2f}, where nothing "
                f"stands higher than {rise:.2f} above it")
    # ...and nothing lower lets a bike through between there and the ground it rides.
    lo, hi = sorted((x_ref, edge + out * 1.0))
    for k in range(int(END_WALL / 0.05) - 2):
        y = ground - 0.15 - k * 0.05
        spans = (_span_at_y(b, y) for b in boards)
        if not any(span and span[1] >= lo and span[0] <= hi for span in spans):
            return (f"from {what} (x {x_ref:.2f}) a bike {ground - y:.2f} above the ground "
                    f"passes the end at x {edge:.2f}")
    return None


def end_problems(lv, recs):
    """Both ends of the level must keep the bike in the world: a wall (or post) standing at
    each, or a kill floor that catches a bike leaving it."""
    p = Problems()
    for side in ("left", "right"):
        why = _open_end(lv, recs, side)
        p.need(why is None, f"level {lv.n}: the {side} end is open, a bike can fall out of the "
                            f"world there: {why}; close it with a wall or an end post at least "
                            f"{END_WALL} high")
    return p


def jump_report(lv, speed=6.8, gravity=9.0):
    """Each gap: the distance a rider leaving the lip at `speed` covers before landing."""
    out = []
    for xa, ya, angle, xb, yb in lv.jumps:
        vx, vy = speed * math.cos(angle), speed * math.sin(angle)  # vy < 0: upward
        drop = yb - ya
        disc = vy * vy + 2 * gravity * drop
        if disc < 0:
            out.append((xb - xa, 0.0, drop, math.degrees(-angle)))
            continue
        t = (-vy + math.sqrt(disc)) / gravity
        out.append((xb - xa, vx * t, drop, math.degrees(-angle)))
    return out


def art_problems(lv, recs, svg_path):
    """Every record is drawn by the element carrying its index, at the record's place."""
    p = Problems()
    root = ET.parse(svg_path).getroot()
    ns = "{http://www.w3.org/2000/svg}"
    drawn = {}
    for el in root.iter():
        rid = el.get("id")
        if rid and rid.startswith("r"):
            drawn[int(rid[1:])] = el
    for i, r in enumerate(recs):
        el = drawn.get(i)
        p.need(el is not None, f"level {lv.n}: record {i} ({r['name']}) not drawn")
        if el is None:
            continue
        if el.tag == ns + "g":
            el = list(el)[0]  # the zone's own rectangle comes first
        if el.tag == ns + "polygon":
            got = [tuple(float(v) for v in pt.split(",")) for pt in el.get("points").split()]
        else:
            x, y = float(el.get("x")), float(el.get("y"))
            w, h = float(el.get("width")), float(el.get("height"))
            got = [(x + w, y + h), (x + w, y), (x, y), (x, y + h)]
        want = [(cx * PX, cy * PX) for cx, cy in record_corners(r)]
        err = max(min(math.hypot(gx - wx, gy - wy) for gx, gy in got) for wx, wy in want)
        p.need(err < 0.6, f"level {lv.n}: record {i} drawn {err:.2f} px away")
    return p
