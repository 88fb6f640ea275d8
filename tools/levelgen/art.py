"""Level art drawn from the level model: one SVG per level in level pixels (30 per world unit).

Every record is drawn by an element whose id is "r" + its index in the level's array, so the
check can find it: a board as the polygon of its four corners, a hazard zone or the finish gate
as a group whose first child is the zone's rectangle.
"""

import math
import random

from course import PX, ground_surface_at
from geometry import HALF_THICKNESS, orientation_kind, record_corners
from scenery import draw_scenery
from svgfmt import f as _f, pts as _pts

TOP = -400
BOTTOM = 700

# Ground colours: (surface snow, upper body, lower body, deep, board edge, rock spots)
MATERIALS = {
    "snow": ("#f5fbff", "#d3e7f4", "#8fb3cf", "#3d5f80", "#6f93b3", "#7d93a8"),
    "ice": ("#eefaff", "#aee2f5", "#5fa9d1", "#1f4f7a", "#4f9cc6", "#cfefff"),
    "rock": ("#f2f8fc", "#8e9cae", "#5b687b", "#27344a", "#4a586c", "#6e7c8f"),
}
# Per sky frame: a tint laid over the ground and how strongly; lantern glow on/off.
SKIES = {
    1: ("#ffd9e6", 0.10, False),   # frosty morning
    2: ("#ffffff", 0.0, False),    # bright noon
    3: ("#ff9a5c", 0.16, True),    # dusk
    4: ("#0e2340", 0.38, True),    # night
}


def _px(points):
    return [(x * PX, y * PX) for x, y in points]


class Svg:
    def __init__(self, width):
        self.width = width
        self.parts = []

    def add(self, s):
        self.parts.append(s)

    def text(self):
        w, h = self.width, BOTTOM - TOP
        head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                f'viewBox="0 {TOP} {w} {h}">\n')
        return head + "\n".join(self.parts) + "\n</svg>\n"


def _defs(svg, mat, sky):
    snow, upper, lower, deep, edge, spots = mat
    svg.add("<defs>")
    svg.add(f'<linearGradient id="ground" x1="0%" y1="0%" x2="0%" y2="100%">'
            f'<stop offset="0%" stop-color="{upper}"/><stop offset="35%" stop-color="{lower}"/>'
            f'<stop offset="100%" stop-color="{deep}"/></linearGradient>')
    svg.add('<linearGradient id="deep" x1="0%" y1="0%" x2="0%" y2="100%">'
            f'<stop offset="0%" stop-color="{deep}"/><stop offset="100%" stop-color="#0e2340"/>'
            '</linearGradient>')
    svg.add('<linearGradient id="water" x1="0%" y1="0%" x2="0%" y2="100%">'
            '<stop offset="0%" stop-color="#1a5c8c"/><stop offset="45%" stop-color="#0d2f52"/>'
            '<stop offset="100%" stop-color="#06162b"/></linearGradient>')
    svg.add('<linearGradient id="snowcap" x1="0%" y1="0%" x2="0%" y2="100%">'
            f'<stop offset="0%" stop-color="{snow}"/><stop offset="100%" stop-color="{upper}"/>'
            '</linearGradient>')
    svg.add('<linearGradient id="post" x1="0%" y1="0%" x2="100%" y2="0%">'
            '<stop offset="0%" stop-color="#ff7b2e"/><stop offset="60%" stop-color="#ffb057"/>'
            '<stop offset="100%" stop-color="#e0601e"/></linearGradient>')
    svg.add("</defs>")


def draw_level(lv, recs):
    rng = random.Random(1000 + lv.n)
    mat = MATERIALS[lv.look["ground"]]
    tint, amount, night = SKIES[lv.look["sky"]]
    width = int(math.ceil((lv.figures["xext"][1] + 2.0) * PX))
    svg = Svg(width)
    _defs(svg, mat, lv.look["sky"])
    snow, upper, lower, deep, edge, spots = mat

    draw_scenery(svg, lv, recs, rng, night)

    # Water under the gaps, behind the ground bodies that stand in it.
    kill = [r for r in recs if r["name"] == "death" and r["hazard"]["kind"] == "killfloor"]
    for r in recs:
        if r["name"] == "death" and r["hazard"]["kind"] in ("water", "killfloor"):
            _deep_water(svg, r)

    # Ground bodies: filled outline, the rock below them, snow along the ridden top.
    for poly in lv.polys:
        if poly["kind"] == "post":
            continue  # drawn over its board below
        pts = _px(poly["pts"])
        if poly["kind"] == "ground" and not kill:
            xs = [p[0] for p in pts]
            ybot = max(p[1] for p in pts)
            svg.add(f'<rect x="{_f(min(xs))}" y="{_f(ybot - 2)}" width="{_f(max(xs) - min(xs))}" height="{_f(BOTTOM - ybot + 2)}" fill="url(#deep)"/>')
        ys = [p[1] for p in pts]
        fill = "url(#ground)" if poly["kind"] in ("ground", "block") else "#8fd0ee"
        if poly["kind"] == "ceiling":
            fill = "#8fd0ee"
        svg.add(f'<polygon points="{_pts(pts)}" fill="{fill}"/>')
        _rock_spots(svg, poly, rng, spots)
        if poly["kind"] == "ground":
            top = pts[:poly["ntop"]]
            _snow_band(svg, top, snow)
        elif poly["kind"] == "block":
            _snow_band(svg, pts[:2], snow)
        elif poly["kind"] == "ceiling":
            svg.add(f'<polygon points="{_pts(pts)}" fill="#cfefff" opacity="0.5"/>')

    # The boards themselves: the exact solid edge of the ground.
    for i, r in enumerate(recs):
        if r["name"] != "terrain":
            continue
        corners = [(x * PX, y * PX) for x, y in record_corners(r)]
        ridden = _ridden(r)
        colour = snow if ridden else edge
        svg.add(f'<polygon id="r{i}" points="{_pts(corners)}" fill="{colour}"/>')
        if r["poly"]["kind"] == "post":
            _end_post(svg, r["poly"], snow)

    # Hazards and the finish gate.
    for i, r in enumerate(recs):
        if r["name"] == "death":
            _hazard(svg, i, r, rng)
        elif r["name"] == "finish":
            _finish(svg, i, r, lv)
    if amount > 0:
        # Evening and night light on the ground (the sky behind is the game's).
        for poly in lv.polys:
            outline = _post_outline(poly) if poly["kind"] == "post" else _px(poly["pts"])
            svg.add(f'<polygon points="{_pts(outline)}" fill="{tint}" opacity="{amount * 0.6:.2f}"/>')
    return svg.text()


def _post_outline(poly):
    """An end post drawn as its board: the line from foot to top, HALF_THICKNESS either side."""
    (fx, fy), (tx, ty) = poly["pts"]
    length = math.hypot(tx - fx, ty - fy)
    nx, ny = (fy - ty) / length * HALF_THICKNESS, (tx - fx) / length * HALF_THICKNESS
    return _px([(fx - nx, fy - ny), (tx - nx, ty - ny), (tx + nx, ty + ny), (fx + nx, fy + ny)])


def _end_post(svg, poly, snow):
    """A timber post at the end of the course, banded, with snow on its top."""
    outline = _post_outline(poly)
    svg.add(f'<polygon points="{_pts(outline)}" fill="#7a5236" stroke="#3b2a1e" stroke-width="1"/>')
    (fx, fy), (tx, ty) = _px(poly["pts"])
    for k in range(1, int(math.hypot(tx - fx, ty - fy) / 24)):
        t = k * 24 / math.hypot(tx - fx, ty - fy)
        bx, by = fx + (tx - fx) * t, fy + (ty - fy) * t
        svg.add(f'<rect x="{_f(bx - 3)}" y="{_f(by - 1.5)}" width="6" height="3" fill="#5a3b2a"/>')
    top = outline[1:3]
    svg.add(f'<ellipse cx="{_f((top[0][0] + top[1][0]) / 2)}" cy="{_f(top[0][1])}" rx="6" ry="3.5" '
            f'fill="{snow}"/>')


def _ridden(r):
    """Boards whose outer face looks up (the top of ground and blocks)."""
    a = r["rotation"] + math.pi / 2
    dx, dy = math.cos(a), math.sin(a)
    # Outlines run clockwise on screen: the outside of an edge is to its left (dy, -dx).
    return -dx < -0.35


def _snow_band(svg, top, snow):
    if len(top) < 2:
        return
    lower = [(x, y + 11) for x, y in reversed(top)]
    svg.add(f'<polygon points="{_pts(top + lower)}" fill="url(#snowcap)" opacity="0.95"/>')
    # A little sparkle on long flat runs.
    for (x1, y1), (x2, y2) in zip(top, top[1:]):
        if x2 - x1 > 90:
            for k in range(int((x2 - x1) / 90)):
                t = (k + 0.5) * 90 / (x2 - x1)
                sx, sy = x1 + t * (x2 - x1), y1 + t * (y2 - y1) + 6
                svg.add(f'<circle cx="{_f(sx)}" cy="{_f(sy)}" r="1.6" fill="#ffffff"/>')


def _rock_spots(svg, poly, rng, colour):
    from geometry import point_in_polygon
    pts = _px(poly["pts"])
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    area_w = max(xs) - min(xs)
    for _ in range(int(area_w / 60)):
        x = min(xs) + rng.random() * area_w
        y = min(ys) + 30 + rng.random() * (max(ys) - min(ys) - 30)
        r = 6 + rng.random() * 12
        if all(point_in_polygon(x + dx, y + dy, pts) for dx, dy in ((-r, -r), (r, -r), (r, r), (-r, r))):
            svg.add(f'<ellipse cx="{_f(x)}" cy="{_f(y)}" rx="{_f(r * 1.5)}" ry="{_f(r)}" fill="{colour}" opacity="0.35"/>')


# --- hazards ------------------------------------------------------------------------------------
# Every hazard zone is drawn by one group whose first child is the zone's own rectangle (unfilled)
# and whose art reaches the zone's edges and never past them: what shows as deadly is exactly what
# kills. Deadly ice is outlined in ink and red at its root; freezing water has a white crest.

INK = "#0b1a2e"
DANGER = "#e0243a"
DANGER_DARK = "#8e0f22"
EDGE = 0.85  # outline width of hazard shapes, in level pixels


def zone_box(r):
    """A hazard zone's rectangle in level pixels: (x1, y1, x2, y2)."""
    return ((r["x"] - r["height"]) * PX, (r["y"] - r["width"]) * PX,
            (r["x"] + r["height"]) * PX, (r["y"] + r["width"]) * PX)


def _inset_triangle(a, b, c, d):
    """Triangle abc moved in by d towards its incentre (the inner fill inside an outline)."""
    la = math.dist(b, c)
    lb = math.dist(a, c)
    lc = math.dist(a, b)
    per = la + lb + lc
    ix = (la * a[0] + lb * b[0] + lc * c[0]) / per
    iy = (la * a[1] + lb * b[1] + lc * c[1]) / per
    area = abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2
    radius = 2 * area / per
    k = max(0.0, (radius - d) / radius) if radius > 0 else 0.0
    return [(ix + (px - ix) * k, iy + (py - iy) * k) for px, py in (a, b, c)]


def _clip_rect(poly, x1, y1, x2, y2):
    """The part of a convex polygon inside a rectangle (Sutherland-Hodgman)."""
    def clip(pts, inside, cut):
        out = []
        for k, cur in enumerate(pts):
            prev = pts[k - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cut(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cut(prev, cur))
        return out

    def at_x(x):
        return lambda p, q: (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))

    def at_y(y):
        return lambda p, q: (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)

    pts = list(poly)
    for inside, cut in ((lambda p: p[0] >= x1, at_x(x1)), (lambda p: p[0] <= x2, at_x(x2)),
                        (lambda p: p[1] >= y1, at_y(y1)), (lambda p: p[1] <= y2, at_y(y2))):
        pts = clip(pts, inside, cut) if pts else pts
    return pts


def _teeth(svg, x1, y1, x2, y2, down, rng):
    """A row of ice teeth filling the zone: roots along one edge, tips reaching the other.
    Every other tooth is full length, so the deadly edge reads as a straight line of points."""
    w, h = x2 - x1, y2 - y1
    n = max(3, int(round(w / 7.5)))
    step = w / n
    root, tip = (y1, y2) if down else (y2, y1)
    sign = 1 if down else -1
    for k in range(n):
        a = x1 + k * step
        reach = h if k % 2 == 0 or k == n - 1 else h * (0.68 + rng.random() * 0.2)
        apex = (a + step * (0.42 + rng.random() * 0.16), root + sign * reach)
        left, right = (a, root), (a + step, root)
        svg.add(f'<polygon points="{_pts([left, apex, right])}" fill="{INK}"/>')
        inner = _inset_triangle(left, apex, right, EDGE)
        (il, ia, ir) = inner
        mid = (ia[0], il[1])
        svg.add(f'<polygon points="{_pts([il, ia, mid])}" fill="#ffffff"/>')
        svg.add(f'<polygon points="{_pts([mid, ia, ir])}" fill="#7cc6ec"/>')
        # The red root: the lower (or upper) third of the tooth.
        t = 0.3
        ra = (il[0] + (ia[0] - il[0]) * t, il[1] + (ia[1] - il[1]) * t)
        rb = (ir[0] + (ia[0] - ir[0]) * t, ir[1] + (ia[1] - ir[1]) * t)
        svg.add(f'<polygon points="{_pts([il, ra, rb, ir])}" fill="{DANGER}"/>')
    # Ink and red strip along the roots, the full width of the zone.
    band = min(2.4, h * 0.2)
    by = root - band if not down else root
    svg.add(f'<rect x="{_f(x1)}" y="{_f(by)}" width="{_f(w)}" height="{_f(band)}" fill="{INK}"/>')
    inner_y = by + (0.0 if not down else band * 0.35)
    svg.add(f'<rect x="{_f(x1 + EDGE)}" y="{_f(inner_y + band * 0.15)}" width="{_f(max(0.0, w - 2 * EDGE))}" '
            f'height="{_f(band * 0.5)}" fill="{DANGER}"/>')


def _solid_spikes(svg, x1, y1, x2, y2, rng):
    """A spiked block the bike runs into: a striped base in its lower half, teeth on top."""
    h = y2 - y1
    mid = y1 + h * 0.5
    _teeth(svg, x1, y1, x2, mid + 1.0, False, rng)
    svg.add(f'<rect x="{_f(x1)}" y="{_f(mid)}" width="{_f(x2 - x1)}" height="{_f(y2 - mid)}" fill="{INK}"/>')
    ix1, iy1, ix2, iy2 = x1 + EDGE, mid + EDGE, x2 - EDGE, y2 - EDGE
    svg.add(f'<rect x="{_f(ix1)}" y="{_f(iy1)}" width="{_f(ix2 - ix1)}" height="{_f(iy2 - iy1)}" fill="{DANGER_DARK}"/>')
    stripe = 5.0
    x = ix1 - (iy2 - iy1)
    while x < ix2:
        band = [(x, iy2), (x + stripe, iy2), (x + stripe + (iy2 - iy1), iy1), (x + (iy2 - iy1), iy1)]
        part = _clip_rect(band, ix1, iy1, ix2, iy2)
        if len(part) >= 3:
            svg.add(f'<polygon points="{_pts(part)}" fill="{DANGER}"/>')
        x += stripe * 2


def _water(svg, x1, y1, x2, y2, rng):
    """Freezing water: a white crest along the zone's top, a dark body, floes and bubbles."""
    w, h = x2 - x1, y2 - y1
    svg.add(f'<rect x="{_f(x1)}" y="{_f(y1)}" width="{_f(w)}" height="{_f(h)}" fill="url(#water)"/>')
    # The crest: a band of small waves whose tops are the zone's top edge.
    crest = min(5.0, h * 0.3)
    n = max(1, int(round(w / 14)))
    pts = [(x1, y1 + crest)]
    for k in range(n):
        a = x1 + k * w / n
        pts += [(a, y1 + crest * 0.35), (a + w / n * 0.5, y1), (a + w / n, y1 + crest * 0.35)]
    pts.append((x2, y1 + crest))
    svg.add(f'<polygon points="{_pts(pts)}" fill="#ffffff"/>')
    svg.add(f'<rect x="{_f(x1)}" y="{_f(y1 + crest)}" width="{_f(w)}" height="{_f(min(2.0, h - crest))}" fill="#3fa7d6"/>')
    # Floes riding the surface and bubbles under it, all inside the zone.
    for k in range(max(1, int(w / 45))):
        fx = x1 + (k + 0.3 + rng.random() * 0.4) * w / max(1, int(w / 45))
        fw = min(7 + rng.random() * 7, (x2 - x1) / 4)
        fl = max(x1, fx - fw)
        fr = min(x2, fx + fw)
        top = y1 + crest * 0.6
        if h > crest + 6:
            svg.add(f'<polygon points="{_pts([(fl, top + 2), (fl + 2, top), (fr - 2, top), (fr, top + 2), (fx, top + 5)])}" fill="#dff4ff"/>')
        by = y1 + crest + 4 + rng.random() * max(0.0, h - crest - 8)
        if by + 2 < y2:
            svg.add(f'<circle cx="{_f(min(x2 - 2, fx + 9))}" cy="{_f(by)}" r="1.6" fill="#9fdcf5" opacity="0.7"/>')


def _edge(svg, x1, y1, x2, y2):
    """A zone without height: its edge as a short red line, as thick as can still be seen."""
    cy = (y1 + y2) / 2
    svg.add(f'<rect x="{_f(x1)}" y="{_f(cy - 1.2)}" width="{_f(x2 - x1)}" height="2.4" fill="{INK}"/>')
    svg.add(f'<rect x="{_f(x1)}" y="{_f(cy - 0.6)}" width="{_f(x2 - x1)}" height="1.2" fill="{DANGER}"/>')


def _hazard(svg, i, r, rng):
    kind = r["hazard"]["kind"]
    x1, y1, x2, y2 = zone_box(r)
    svg.add(f'<g id="r{i}">')
    svg.add(f'<rect x="{_f(x1)}" y="{_f(y1)}" width="{_f(x2 - x1)}" height="{_f(y2 - y1)}" fill="none"/>')
    if y2 - y1 < 1.0:
        _edge(svg, x1, y1, x2, y2)
    elif kind in ("water", "killfloor"):
        _water(svg, x1, y1, x2, y2, rng)
    elif kind == "icicles":
        _teeth(svg, x1, y1, x2, y2, True, rng)
    elif not r["sensor"]:
        _solid_spikes(svg, x1, y1, x2, y2, rng)
    else:
        _teeth(svg, x1, y1, x2, y2, False, rng)
    svg.add("</g>")


def _deep_water(svg, r):
    """Below a water zone, down past the view: darker water, no crest (nothing reaches it but
    through the zone above)."""
    x1, y1, x2, y2 = zone_box(r)
    svg.add(f'<rect x="{_f(x1)}" y="{_f(y2 - 1)}" width="{_f(x2 - x1)}" height="{_f(BOTTOM - y2 + 1)}" fill="#06162b"/>')


# --- the finish gate ----------------------------------------------------------------------------
GATE_HEIGHT = 96  # level pixels above the ground: the banner stays below the HUD at the finish


def _finish(svg, i, r, lv):
    x1, x2 = (r["x"] - r["height"]) * PX, (r["x"] + r["height"]) * PX
    y1, y2 = (r["y"] - r["width"]) * PX, (r["y"] + r["width"]) * PX
    ground = ground_surface_at(lv, r["x"])
    gy = min(y2, ground * PX) if ground is not None else y2
    svg.add(f'<g id="r{i}">')
    svg.add(f'<rect x="{_f(x1)}" y="{_f(y1)}" width="{_f(x2 - x1)}" height="{_f(y2 - y1)}" fill="none"/>')
    top = max(y1, gy - GATE_HEIGHT)
    pw = min(10.0, (x2 - x1) / 4)
    for px in (x1, x2 - pw):
        svg.add(f'<rect x="{_f(px)}" y="{_f(top + 6)}" width="{_f(pw)}" height="{_f(gy - top - 6 + 3)}" rx="2" fill="{INK}"/>')
        svg.add(f'<rect x="{_f(px + 1)}" y="{_f(top + 6)}" width="{_f(pw - 2)}" height="{_f(gy - top - 6 + 2)}" rx="2" fill="url(#post)"/>')
        for k in range(int((gy - top - 30) / 16)):
            svg.add(f'<rect x="{_f(px + 1)}" y="{_f(top + 32 + k * 16)}" width="{_f(pw - 2)}" height="5" fill="#f5fbff" opacity="0.9"/>')
    # Checkered banner across the top of the gate, inside the gate's box.
    bw = x2 - x1
    svg.add(f'<rect x="{_f(x1)}" y="{_f(top)}" width="{_f(bw)}" height="24" rx="2" fill="{INK}"/>')
    cells = max(3, int(round((bw - 2) / 7)))
    cw = (bw - 2) / cells
    for row in range(2):
        for k in range(cells):
            colour = INK if (k + row) % 2 == 0 else "#f5fbff"
            svg.add(f'<rect x="{_f(x1 + 1 + k * cw)}" y="{_f(top + 1 + row * 9)}" width="{_f(cw + 0.2)}" height="9" fill="{colour}"/>')
    svg.add(f'<rect x="{_f(x1 + 1)}" y="{_f(top + 19)}" width="{_f(bw - 2)}" height="4" fill="{DANGER}"/>')
    n = max(2, int(bw / 10))
    for k in range(n):
        fx = x1 + (k + 0.5) * bw / n
        half = min(4.0, bw / n / 2)
        svg.add(f'<polygon points="{_pts([(fx - half, top + 24), (fx + half, top + 24), (fx, top + 31)])}" fill="{["#ffd166", DANGER, "#8fd0ee"][k % 3]}"/>')
    svg.add("</g>")
