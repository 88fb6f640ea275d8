"""Level art drawn from the level model: one SVG per level in level pixels (30 per world unit).

Every record is drawn by an element whose id is "r" + its index in the level's array, so the
check can find it: a board as the polygon of its four corners, a hazard zone or the finish gate
as a group whose first child is the zone's rectangle.
"""

import math
import random

from course import PX, ground_surface_at
from geometry import HALF_THICKNESS, orientation_kind, record_corners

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


def _f(v):
    return f"{v:.1f}".rstrip("0").rstrip(".") if abs(v - round(v)) > 1e-9 else str(int(round(v)))


def _pts(points):
    return " ".join(f"{_f(x)},{_f(y)}" for x, y in points)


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
            '<stop offset="0%" stop-color="#1f6f9a"/><stop offset="30%" stop-color="#17365c"/>'
            '<stop offset="100%" stop-color="#0a1a30"/></linearGradient>')
    svg.add('<linearGradient id="spike" x1="0%" y1="0%" x2="0%" y2="100%">'
            '<stop offset="0%" stop-color="#ffffff"/><stop offset="45%" stop-color="#8fd0ee"/>'
            '<stop offset="100%" stop-color="#e2374a"/></linearGradient>')
    svg.add('<linearGradient id="icicle" x1="0%" y1="0%" x2="0%" y2="100%">'
            '<stop offset="0%" stop-color="#e2374a"/><stop offset="40%" stop-color="#8fd0ee"/>'
            '<stop offset="100%" stop-color="#ffffff"/></linearGradient>')
    svg.add('<linearGradient id="snowcap" x1="0%" y1="0%" x2="0%" y2="100%">'
            f'<stop offset="0%" stop-color="{snow}"/><stop offset="100%" stop-color="{upper}"/>'
            '</linearGradient>')
    svg.add('<linearGradient id="post" x1="0%" y1="0%" x2="100%" y2="0%">'
            '<stop offset="0%" stop-color="#ff7b2e"/><stop offset="60%" stop-color="#ffb057"/>'
            '<stop offset="100%" stop-color="#e0601e"/></linearGradient>')
    svg.add("</defs>")


# --- scenery (behind the ground, no outlines) ---------------------------------------------------

def _pine(x, y, s, rng, night):
    green, light = ("#1a4a40", "#24684f") if night else ("#1f5a4a", "#2f7d62")
    h = 110 * s
    out = [f'<rect x="{_f(x - 5 * s)}" y="{_f(y - 20 * s)}" width="{_f(10 * s)}" height="{_f(22 * s)}" fill="#5a3b2a"/>']
    for i in range(3):
        w = (46 - i * 11) * s
        base = y - 14 * s - i * 28 * s
        top = base - 48 * s
        out.append(f'<polygon points="{_pts([(x - w, base), (x + w, base), (x, top)])}" fill="{green if i % 2 == 0 else light}"/>')
        out.append(f'<polygon points="{_pts([(x - w * 0.45, top + 30 * s), (x, top), (x + w * 0.45, top + 30 * s), (x, top + 22 * s)])}" fill="#f5fbff" opacity="0.9"/>')
    return out


def _birch(x, y, s, rng, night):
    out = [f'<rect x="{_f(x - 4 * s)}" y="{_f(y - 120 * s)}" width="{_f(8 * s)}" height="{_f(122 * s)}" rx="3" fill="#eef3f6"/>']
    for k in range(5):
        yy = y - (20 + k * 20) * s
        out.append(f'<rect x="{_f(x - 4 * s)}" y="{_f(yy)}" width="{_f(5 * s)}" height="{_f(3 * s)}" fill="#3b4a5a"/>')
    for k, side in enumerate((-1, 1, -1, 1)):
        yy = y - (60 + k * 14) * s
        out.append(f'<line x1="{_f(x)}" y1="{_f(yy)}" x2="{_f(x + side * 26 * s)}" y2="{_f(yy - 22 * s)}" stroke="#d9e2e8" stroke-width="{_f(3 * s)}" stroke-linecap="round"/>')
    out.append(f'<ellipse cx="{_f(x)}" cy="{_f(y - 118 * s)}" rx="{_f(30 * s)}" ry="{_f(16 * s)}" fill="#f5fbff" opacity="0.85"/>')
    return out


def _snowman(x, y, s, rng, night):
    out = []
    for r, cy in ((22, 20), (16, 54), (11, 79)):
        out.append(f'<circle cx="{_f(x)}" cy="{_f(y - cy * s)}" r="{_f(r * s)}" fill="#f5fbff"/>')
        out.append(f'<circle cx="{_f(x + r * 0.3 * s)}" cy="{_f(y - cy * s + r * 0.3 * s)}" r="{_f(r * 0.7 * s)}" fill="#cfe4f2" opacity="0.6"/>')
    out.append(f'<polygon points="{_pts([(x + 6 * s, y - 81 * s), (x + 22 * s, y - 78 * s), (x + 6 * s, y - 76 * s)])}" fill="#ff7b2e"/>')
    out.append(f'<rect x="{_f(x - 16 * s)}" y="{_f(y - 70 * s)}" width="{_f(32 * s)}" height="{_f(6 * s)}" rx="3" fill="#e2374a"/>')
    out.append(f'<circle cx="{_f(x + 2 * s)}" cy="{_f(y - 84 * s)}" r="{_f(1.8 * s)}" fill="#0e2340"/>')
    # A top hat seated on the head: the brim rests across its crown, a red band round the hat.
    out.append(f'<rect x="{_f(x - 10 * s)}" y="{_f(y - 107 * s)}" width="{_f(20 * s)}" height="{_f(20 * s)}" rx="{_f(2 * s)}" fill="#17365c" stroke="#0e2340" stroke-width="{_f(1.2 * s)}"/>')
    out.append(f'<rect x="{_f(x - 10 * s)}" y="{_f(y - 93 * s)}" width="{_f(20 * s)}" height="{_f(3.2 * s)}" fill="#e2374a"/>')
    out.append(f'<path d="M{_f(x - 6.5 * s)},{_f(y - 104 * s)} V{_f(y - 95 * s)}" stroke="#3a75a3" stroke-width="{_f(1.6 * s)}" stroke-linecap="round" opacity="0.8"/>')
    out.append(f'<rect x="{_f(x - 15 * s)}" y="{_f(y - 89.5 * s)}" width="{_f(30 * s)}" height="{_f(3.6 * s)}" rx="{_f(1.8 * s)}" fill="#17365c" stroke="#0e2340" stroke-width="{_f(1.2 * s)}"/>')
    return out


def _sign(x, y, s, rng, night):
    return [f'<rect x="{_f(x - 3 * s)}" y="{_f(y - 70 * s)}" width="{_f(6 * s)}" height="{_f(72 * s)}" fill="#7a5236"/>',
            f'<polygon points="{_pts([(x - 26 * s, y - 70 * s), (x + 22 * s, y - 70 * s), (x + 34 * s, y - 58 * s), (x + 22 * s, y - 46 * s), (x - 26 * s, y - 46 * s)])}" fill="#a9744c"/>',
            f'<polygon points="{_pts([(x - 14 * s, y - 62 * s), (x + 8 * s, y - 62 * s), (x + 8 * s, y - 66 * s), (x + 18 * s, y - 58 * s), (x + 8 * s, y - 50 * s), (x + 8 * s, y - 54 * s), (x - 14 * s, y - 54 * s)])}" fill="#f5fbff"/>',
            f'<rect x="{_f(x - 28 * s)}" y="{_f(y - 74 * s)}" width="{_f(52 * s)}" height="{_f(6 * s)}" rx="3" fill="#f5fbff"/>']


def _cabin(x, y, s, rng, night):
    glow = "#ffd166" if night else "#ffe6a8"
    out = [f'<rect x="{_f(x - 46 * s)}" y="{_f(y - 56 * s)}" width="{_f(92 * s)}" height="{_f(58 * s)}" fill="#7a4e33"/>']
    for k in range(4):
        out.append(f'<rect x="{_f(x - 46 * s)}" y="{_f(y - (52 - 14 * k) * s)}" width="{_f(92 * s)}" height="{_f(3 * s)}" fill="#5f3b27"/>')
    out.append(f'<polygon points="{_pts([(x - 58 * s, y - 54 * s), (x, y - 100 * s), (x + 58 * s, y - 54 * s)])}" fill="#f5fbff"/>')
    out.append(f'<polygon points="{_pts([(x - 52 * s, y - 54 * s), (x, y - 90 * s), (x + 52 * s, y - 54 * s)])}" fill="#cfe4f2"/>')
    if night:
        out.append(f'<circle cx="{_f(x + 16 * s)}" cy="{_f(y - 30 * s)}" r="{_f(26 * s)}" fill="#ffd166" opacity="0.18"/>')
    out.append(f'<rect x="{_f(x + 6 * s)}" y="{_f(y - 40 * s)}" width="{_f(20 * s)}" height="{_f(18 * s)}" fill="{glow}"/>')
    out.append(f'<rect x="{_f(x - 30 * s)}" y="{_f(y - 36 * s)}" width="{_f(18 * s)}" height="{_f(38 * s)}" fill="#4a2e1f"/>')
    out.append(f'<rect x="{_f(x + 26 * s)}" y="{_f(y - 96 * s)}" width="{_f(10 * s)}" height="{_f(24 * s)}" fill="#5b687b"/>')
    return out


def _lantern(x, y, s, rng, night):
    out = [f'<rect x="{_f(x - 2.5 * s)}" y="{_f(y - 80 * s)}" width="{_f(5 * s)}" height="{_f(82 * s)}" fill="#27344a"/>',
           f'<path d="M{_f(x)},{_f(y - 80 * s)} q{_f(14 * s)},0 {_f(14 * s)},{_f(10 * s)}" fill="none" stroke="#27344a" stroke-width="{_f(3 * s)}"/>']
    lx, ly = x + 14 * s, y - 62 * s
    if night:
        for r, a in ((34, 0.08), (22, 0.14), (13, 0.25)):
            out.append(f'<circle cx="{_f(lx)}" cy="{_f(ly)}" r="{_f(r * s)}" fill="#ffd166" opacity="{a}"/>')
    out.append(f'<rect x="{_f(lx - 6 * s)}" y="{_f(ly - 8 * s)}" width="{_f(12 * s)}" height="{_f(16 * s)}" rx="3" fill="#ffb057"/>')
    out.append(f'<rect x="{_f(lx - 3 * s)}" y="{_f(ly - 5 * s)}" width="{_f(6 * s)}" height="{_f(10 * s)}" rx="2" fill="#fff3c4"/>')
    return out


def _arch(x, y, s, rng, night):
    r, t = 60 * s, 16 * s
    d = (f"M{_f(x - r)},{_f(y)} A{_f(r)},{_f(r)} 0 0 1 {_f(x + r)},{_f(y)} "
         f"L{_f(x + r - t)},{_f(y)} A{_f(r - t)},{_f(r - t)} 0 0 0 {_f(x - r + t)},{_f(y)} Z")
    return [f'<path d="{d}" fill="#8fd0ee" opacity="0.55"/>',
            f'<path d="M{_f(x - r + 6 * s)},{_f(y - 20 * s)} A{_f(r - 6 * s)},{_f(r - 6 * s)} 0 0 1 {_f(x)},{_f(y - r + 6 * s)}" fill="none" stroke="#ffffff" stroke-width="{_f(3 * s)}" opacity="0.7" stroke-linecap="round"/>']


def _crystal(x, y, s, rng, night):
    out = []
    for dx, h, w in ((-14, 44, 9), (0, 64, 11), (13, 38, 8)):
        cx = x + dx * s
        out.append(f'<polygon points="{_pts([(cx - w * s, y), (cx - w * 0.6 * s, y - h * 0.8 * s), (cx, y - h * s), (cx + w * 0.6 * s, y - h * 0.8 * s), (cx + w * s, y)])}" fill="#8fd0ee" opacity="0.75"/>')
        out.append(f'<polygon points="{_pts([(cx - w * 0.2 * s, y), (cx, y - h * s), (cx + w * 0.5 * s, y - h * 0.75 * s)])}" fill="#ffffff" opacity="0.6"/>')
    return out


def _flag(x, y, s, rng, night):
    colour = rng.choice(["#e2374a", "#ffd166", "#ff7b2e", "#2f7d62"])
    return [f'<rect x="{_f(x - 2 * s)}" y="{_f(y - 90 * s)}" width="{_f(4 * s)}" height="{_f(92 * s)}" fill="#cfd8e0"/>',
            f'<path d="M{_f(x + 2 * s)},{_f(y - 88 * s)} q{_f(18 * s)},{_f(6 * s)} {_f(34 * s)},{_f(2 * s)} l{_f(-6 * s)},{_f(12 * s)} l{_f(6 * s)},{_f(12 * s)} q{_f(-16 * s)},{_f(4 * s)} {_f(-34 * s)},{_f(-2 * s)} Z" fill="{colour}"/>']


def _lights(x, y, s, rng, night):
    out = [f'<rect x="{_f(x - 40 * s)}" y="{_f(y - 70 * s)}" width="{_f(4 * s)}" height="{_f(72 * s)}" fill="#27344a"/>',
           f'<rect x="{_f(x + 36 * s)}" y="{_f(y - 70 * s)}" width="{_f(4 * s)}" height="{_f(72 * s)}" fill="#27344a"/>',
           f'<path d="M{_f(x - 38 * s)},{_f(y - 68 * s)} Q{_f(x)},{_f(y - 40 * s)} {_f(x + 38 * s)},{_f(y - 68 * s)}" fill="none" stroke="#27344a" stroke-width="{_f(2 * s)}"/>']
    colours = ["#ffd166", "#e2374a", "#8fd0ee", "#ff7b2e", "#7fe0a0"]
    for k in range(7):
        t = (k + 0.5) / 7
        bx = (1 - t) ** 2 * (x - 38 * s) + 2 * t * (1 - t) * x + t * t * (x + 38 * s)
        by = (1 - t) ** 2 * (y - 68 * s) + 2 * t * (1 - t) * (y - 40 * s) + t * t * (y - 68 * s) + 4 * s
        c = colours[k % len(colours)]
        if night:
            out.append(f'<circle cx="{_f(bx)}" cy="{_f(by)}" r="{_f(8 * s)}" fill="{c}" opacity="0.2"/>')
        out.append(f'<circle cx="{_f(bx)}" cy="{_f(by)}" r="{_f(3.5 * s)}" fill="{c}"/>')
    return out


SCENERY = {"pine": _pine, "birch": _birch, "snowman": _snowman, "sign": _sign, "cabin": _cabin,
           "lantern": _lantern, "arch": _arch, "crystal": _crystal, "flag": _flag, "star": _lights}


def _scenery(svg, lv, recs, rng, night):
    hazard_x = [(r["x"] - r["height"] - 1.5, r["x"] + r["height"] + 1.5)
                for r in recs if r["name"] in ("death", "finish") and r["height"] < 20]
    kinds = lv.look["scenery"]
    x = 1.5 + rng.random() * 2
    x_end = lv.figures["xext"][1] - 1.0
    k = 0
    # Far layer: small, hazy pines all along; near layer: the level's own set.
    while x < x_end:
        s = ground_surface_at(lv, x)
        flat = s is not None and all(
            (ground_surface_at(lv, x + dx) or 99) - s < 0.25 and s - (ground_surface_at(lv, x + dx) or -99) < 0.25
            for dx in (-1.0, 1.0))
        clear = all(not (a < x < b) for a, b in hazard_x)
        if flat and clear:
            kind = kinds[k % len(kinds)]
            k += 1
            scale = 0.75 + rng.random() * 0.35
            svg.add(f'<g opacity="{0.88 if kind in ("pine", "birch") else 0.95}">')
            for part in SCENERY[kind](x * PX, s * PX + 6, scale, rng, night):
                svg.add(part)
            svg.add("</g>")
            x += 4.0 + rng.random() * 4.0
        else:
            x += 0.7


def _water_band(svg, x1, x2, top, rng, floes=True):
    """Dark freezing water from `top` (px) down past the view, with floes and a sparkle edge."""
    w = x2 - x1
    svg.add(f'<rect x="{_f(x1)}" y="{_f(top)}" width="{_f(w)}" height="{_f(BOTTOM - top)}" fill="url(#water)"/>')
    svg.add(f'<rect x="{_f(x1)}" y="{_f(top)}" width="{_f(w)}" height="3" fill="#cfefff" opacity="0.8"/>')
    n = max(1, int(w / 40))
    for i in range(n):
        fx = x1 + (i + 0.2 + rng.random() * 0.6) * w / n
        if floes and rng.random() < 0.45:
            fw = 8 + rng.random() * 14
            svg.add(f'<polygon points="{_pts([(fx - fw, top + 3), (fx - fw * 0.6, top - 2), (fx + fw * 0.7, top - 2), (fx + fw, top + 4), (fx, top + 7)])}" fill="#eefaff" opacity="0.9"/>')
        # Steam curls and sparkles above the surface: the cold that kills.
        svg.add(f'<ellipse cx="{_f(fx + 6)}" cy="{_f(top - 8 - rng.random() * 6)}" rx="{_f(5 + rng.random() * 5)}" ry="3" fill="#ffffff" opacity="0.22"/>')
        if rng.random() < 0.5:
            sx, sy = fx - 4, top + 10 + rng.random() * 12
            svg.add(f'<path d="M{_f(sx)},{_f(sy - 4)} L{_f(sx + 1)},{_f(sy - 1)} L{_f(sx + 4)},{_f(sy)} L{_f(sx + 1)},{_f(sy + 1)} L{_f(sx)},{_f(sy + 4)} L{_f(sx - 1)},{_f(sy + 1)} L{_f(sx - 4)},{_f(sy)} L{_f(sx - 1)},{_f(sy - 1)} Z" fill="#ffffff" opacity="0.8"/>')


def _spikes(svg, x1, y1, x2, y2, down=False, solid=False):
    """Jagged ice crystals filling the zone; tips at the top (or bottom when hanging)."""
    w, h = x2 - x1, y2 - y1
    n = max(2, int(round(w / 11)))
    step = w / n
    base, tip = (y1, y2) if down else (y2, y1)
    grad = "url(#icicle)" if down else "url(#spike)"
    if solid:
        svg.add(f'<rect x="{_f(x1)}" y="{_f(y1 + h * 0.45 if not down else y1)}" width="{_f(w)}" height="{_f(h * 0.55)}" rx="3" fill="#9b2a3a"/>')
    for i in range(n):
        a = x1 + i * step
        peak = tip + (h * 0.18 if i % 2 else 0.0) * (-1 if down else 1)
        svg.add(f'<polygon points="{_pts([(a, base), (a + step * 0.5, peak), (a + step, base)])}" fill="{grad}"/>')
        svg.add(f'<polygon points="{_pts([(a + step * 0.25, base), (a + step * 0.5, peak), (a + step * 0.45, base)])}" fill="#ffffff" opacity="0.55"/>')
    svg.add(f'<rect x="{_f(x1)}" y="{_f(base - 2 if not down else base)}" width="{_f(w)}" height="2" fill="#e2374a" opacity="0.8"/>')


def draw_level(lv, recs):
    rng = random.Random(1000 + lv.n)
    mat = MATERIALS[lv.look["ground"]]
    tint, amount, night = SKIES[lv.look["sky"]]
    width = int(math.ceil((lv.figures["xext"][1] + 2.0) * PX))
    svg = Svg(width)
    _defs(svg, mat, lv.look["sky"])
    snow, upper, lower, deep, edge, spots = mat

    _scenery(svg, lv, recs, rng, night)

    # Water under the gaps, behind the ground bodies that stand in it.
    kill = [r for r in recs if r["name"] == "death" and r["hazard"]["kind"] == "killfloor"]
    for r in recs:
        if r["name"] == "death" and r["hazard"]["kind"] == "water":
            x1, x2 = (r["x"] - r["height"]) * PX, (r["x"] + r["height"]) * PX
            _water_band(svg, x1 - 30, x2 + 30, (r["y"] - r["width"]) * PX, rng)

    # Ground bodies: filled outline, the rock below them, snow along the ridden top.
    for poly in lv.polys:
        if poly["kind"] == "post":
            continue  # drawn over its board below
        pts = _px(poly["pts"])
        if poly["kind"] == "ground" and not kill:
            xs = [p[0] for p in pts]
            ybot = max(p[1] for p in pts)
            svg.add(f'<rect x="{_f(min(xs) + 4)}" y="{_f(ybot - 2)}" width="{_f(max(xs) - min(xs) - 8)}" height="{_f(BOTTOM - ybot + 2)}" fill="url(#deep)"/>')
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


def _hazard(svg, i, r, rng):
    kind = r["hazard"]["kind"]
    x1, x2 = (r["x"] - r["height"]) * PX, (r["x"] + r["height"]) * PX
    y1, y2 = (r["y"] - r["width"]) * PX, (r["y"] + r["width"]) * PX
    svg.add(f'<g id="r{i}">')
    if kind in ("water", "killfloor"):
        svg.add(f'<rect x="{_f(x1)}" y="{_f(y1)}" width="{_f(x2 - x1)}" height="{_f(y2 - y1)}" fill="#17365c"/>')
        if kind == "killfloor":
            _water_band(svg, x1, x2, y1, rng)
        else:
            _water_band(svg, x1, x2, y1, rng, floes=True)
    elif kind == "crystal":
        svg.add(f'<rect x="{_f(x1)}" y="{_f(y1)}" width="{_f(x2 - x1)}" height="{_f(y2 - y1)}" fill="#e2374a"/>')
        cx, cy = r["x"] * PX, r["y"] * PX
        svg.add(f'<polygon points="{_pts([(cx, cy - 7), (cx + 4, cy), (cx, cy + 7), (cx - 4, cy)])}" fill="#e2374a" opacity="0.8"/>')
        svg.add(f'<polygon points="{_pts([(cx, cy - 5), (cx + 1.5, cy), (cx, cy + 2)])}" fill="#ffffff" opacity="0.7"/>')
    else:
        svg.add(f'<rect x="{_f(x1)}" y="{_f(y1)}" width="{_f(x2 - x1)}" height="{_f(y2 - y1)}" fill="#e2374a" opacity="0.18"/>')
        _spikes(svg, x1, y1, x2, y2, down=(kind == "icicles"), solid=not r["sensor"])
    svg.add("</g>")


def _finish(svg, i, r, lv):
    x1, x2 = (r["x"] - r["height"]) * PX, (r["x"] + r["height"]) * PX
    y1, y2 = (r["y"] - r["width"]) * PX, (r["y"] + r["width"]) * PX
    ground = ground_surface_at(lv, r["x"])
    gy = min(y2, ground * PX) if ground is not None else y2
    svg.add(f'<g id="r{i}">')
    svg.add(f'<rect x="{_f(x1)}" y="{_f(y1)}" width="{_f(x2 - x1)}" height="{_f(y2 - y1)}" fill="#ffd166" opacity="0.12"/>')
    top = max(y1, gy - 150)
    for px in (x1 - 6, x2 - 6):
        svg.add(f'<rect x="{_f(px)}" y="{_f(top)}" width="12" height="{_f(gy - top + 4)}" rx="4" fill="url(#post)"/>')
        for k in range(int((gy - top) / 24)):
            svg.add(f'<rect x="{_f(px)}" y="{_f(top + 12 + k * 24)}" width="12" height="6" fill="#f5fbff" opacity="0.85"/>')
        svg.add(f'<circle cx="{_f(px + 6)}" cy="{_f(top - 6)}" r="8" fill="#ffd166"/>')
    # Checkered banner across the top of the gate.
    bw = x2 - x1 + 12
    cells = max(4, int(bw / 12))
    cw = bw / cells
    for row in range(2):
        for k in range(cells):
            colour = "#0e2340" if (k + row) % 2 == 0 else "#f5fbff"
            svg.add(f'<rect x="{_f(x1 - 6 + k * cw)}" y="{_f(top + row * 11)}" width="{_f(cw + 0.3)}" height="11" fill="{colour}"/>')
    svg.add(f'<rect x="{_f(x1 - 6)}" y="{_f(top + 22)}" width="{_f(bw)}" height="4" fill="#e2374a"/>')
    for k in range(5):
        fx = x1 - 6 + (k + 0.5) * bw / 5
        svg.add(f'<polygon points="{_pts([(fx - 5, top + 26), (fx + 5, top + 26), (fx, top + 36)])}" fill="{["#ffd166", "#e2374a", "#8fd0ee"][k % 3]}"/>')
    svg.add("</g>")
