"""Board records from polygon edges, and the small amount of 2D geometry the checks need."""

import math

HALF_THICKNESS = 0.1  # every terrain board is 0.2 world units thick
TWO_PI = 2.0 * math.pi


def board_rotation(theta):
    """Stored rotation of a board whose direction (y down) is `theta`: built angle - pi/2.

    Directions are taken in [0, 2pi), so rotations fall in [-pi/2, 3pi/2); a board that points
    exactly right is written 4.712 rather than -1.571.
    """
    theta %= TWO_PI
    rotation = round(theta - math.pi / 2, 3)
    if rotation < -1.570:
        rotation = 4.712
    return rotation


def edge_record(p, q):
    """Terrain record values (x, y, width, rotation) for the board along edge p -> q."""
    cx, cy = (p[0] + q[0]) / 2, (p[1] + q[1]) / 2
    half = math.hypot(q[0] - p[0], q[1] - p[1]) / 2
    theta = math.atan2(q[1] - p[1], q[0] - p[0])
    return round(cx, 3), round(cy, 3), round(half, 3), board_rotation(theta)


def box_corners(x, y, w, h, angle):
    """Corners of a box with half-extents w (first axis) and h at `angle`."""
    c, s = math.cos(angle), math.sin(angle)
    ax, ay = c * w, s * w
    bx, by = -s * h, c * h
    return [(x + ax + bx, y + ay + by), (x + ax - bx, y + ay - by),
            (x - ax - bx, y - ay - by), (x - ax + bx, y - ay + by)]


def record_corners(r):
    return box_corners(r["x"], r["y"], r["width"], r["height"], r["rotation"] + math.pi / 2)


def board_ends(r):
    a = r["rotation"] + math.pi / 2
    dx, dy = math.cos(a) * r["width"], math.sin(a) * r["width"]
    return (r["x"] - dx, r["y"] - dy), (r["x"] + dx, r["y"] + dy)


def orientation_kind(r):
    """'flat', 'upright' or 'sloped' for a board record (5 degree tolerance)."""
    a = r["rotation"] + math.pi / 2
    tol = math.sin(math.radians(5))
    if abs(math.sin(a)) <= tol:
        return "flat"
    if abs(math.cos(a)) <= tol:
        return "upright"
    return "sloped"


def edge_kind(p, q):
    return orientation_kind({"rotation": math.atan2(q[1] - p[1], q[0] - p[0]) - math.pi / 2})


# --- overlap tests (separating axes) -------------------------------------------------------

def _project(poly, ax, ay):
    vals = [px * ax + py * ay for px, py in poly]
    return min(vals), max(vals)


def polygons_overlap(a, b, slack=0.0):
    """True when convex polygons a and b overlap by more than `slack` along every axis."""
    for poly in (a, b):
        n = len(poly)
        for i in range(n):
            x1, y1 = poly[i]
            x2, y2 = poly[(i + 1) % n]
            ax, ay = y1 - y2, x2 - x1
            length = math.hypot(ax, ay)
            if length == 0:
                continue
            ax, ay = ax / length, ay / length
            amin, amax = _project(a, ax, ay)
            bmin, bmax = _project(b, ax, ay)
            if amax - bmin <= slack or bmax - amin <= slack:
                return False
    return True


def circle_polygon_overlap(cx, cy, r, poly, slack=0.0):
    """True when the circle reaches more than `slack` into the convex polygon."""
    inside = point_in_polygon(cx, cy, poly)
    d = min(_segment_distance(cx, cy, poly[i], poly[(i + 1) % len(poly)]) for i in range(len(poly)))
    return inside or d < r - slack


def _segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def point_in_polygon(px, py, poly):
    inside = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > py) != (y2 > py):
            xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
            if px < xc:
                inside = not inside
    return inside


def rect(x1, y1, x2, y2):
    return [(x1, y1), (x2, y1), (x2, y2), (x1, y2)]
