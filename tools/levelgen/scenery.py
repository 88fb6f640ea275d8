"""Scenery behind the ground: trees, snowmen, signs, cabins and the rest, each kind in several
variants. What stands where is chosen from the level's own random stream, so a level always
looks the same, and no two neighbours are the same thing.

Every drawer takes the foot point (x, y) in level pixels, a scale s, the random stream, whether
it is night, the variant v and a facing d (1 or -1: mirrored), and returns SVG elements.
"""

from course import PX, ground_surface_at
from svgfmt import f as _f, pts as _pts

SNOW = "#f5fbff"
SHADE = "#cfe4f2"
INK = "#0e2340"
WOOD, WOOD_DARK = "#7a5236", "#5a3b2a"


def _poly(points, fill, extra=""):
    return f'<polygon points="{_pts(points)}" fill="{fill}"{extra}/>'


def _rect(x, y, w, h, fill, extra=""):
    return f'<rect x="{_f(x)}" y="{_f(y)}" width="{_f(w)}" height="{_f(h)}" fill="{fill}"{extra}/>'


def _circle(cx, cy, r, fill, extra=""):
    return f'<circle cx="{_f(cx)}" cy="{_f(cy)}" r="{_f(r)}" fill="{fill}"{extra}/>'


# --- trees ---------------------------------------------------------------------------------------

def _fir(x, y, s, night, tiers, width, tier_h, snow=0.9, lean=0.0):
    green, light = ("#1a4a40", "#24684f") if night else ("#1f5a4a", "#2f7d62")
    out = [_rect(x - 5 * s, y - 20 * s, 10 * s, 22 * s, WOOD_DARK)]
    for i in range(tiers):
        w = (width - i * width * 0.75 / tiers) * s
        base = y - 14 * s - i * tier_h * 0.6 * s
        top = base - tier_h * s
        tx = x + lean * (i + 1) * s
        out.append(_poly([(x - w, base), (x + w, base), (tx, top)], green if i % 2 == 0 else light))
        if snow > 0:
            out.append(_poly([(tx - w * 0.45, top + tier_h * 0.62 * s), (tx, top), (tx + w * 0.45, top + tier_h * 0.62 * s),
                              (tx, top + tier_h * 0.45 * s)], SNOW, f' opacity="{snow}"'))
    return out


def _pine(x, y, s, rng, night, v, d):
    if v == 0:  # the classic three tiers
        return _fir(x, y, s, night, 3, 46, 48)
    if v == 1:  # tall and slim
        return _fir(x, y, s * 1.05, night, 4, 32, 44, lean=0.8 * d)
    if v == 2:  # low and heavy with snow, a drift at its foot
        out = _fir(x, y, s, night, 2, 56, 52, snow=1.0)
        out.append(f'<ellipse cx="{_f(x + 8 * d * s)}" cy="{_f(y - 4 * s)}" rx="{_f(40 * s)}" ry="{_f(9 * s)}" fill="{SNOW}"/>')
        return out
    # a big one and a young one beside it
    return _fir(x, y, s, night, 3, 42, 46) + _fir(x + 46 * d * s, y, s * 0.55, night, 3, 42, 46)


def _birch_trunk(x, y, s, height, lean, night):
    top_x = x + lean * s
    out = [_poly([(x - 4 * s, y + 2), (x + 4 * s, y + 2), (top_x + 3 * s, y - height * s), (top_x - 3 * s, y - height * s)], "#eef3f6")]
    for k in range(int(height / 22)):
        t = (20 + k * 20) / height
        bx = x + (top_x - x) * t
        out.append(_rect(bx - 4 * s + (k % 2) * 3 * s, y - (20 + k * 20) * s, 5 * s, 3 * s, "#3b4a5a"))
    return out, top_x


def _birch(x, y, s, rng, night, v, d):
    if v == 2:  # bare and leaning, a few twigs
        out, tx = _birch_trunk(x, y, s, 100, 14 * d, night)
        for k, side in enumerate((-1, 1, 1)):
            yy = y - (55 + k * 16) * s
            bx = x + (tx - x) * (55 + k * 16) / 100
            out.append(f'<line x1="{_f(bx)}" y1="{_f(yy)}" x2="{_f(bx + side * 20 * s)}" y2="{_f(yy - 18 * s)}" '
                       f'stroke="#d9e2e8" stroke-width="{_f(2.5 * s)}" stroke-linecap="round"/>')
        return out
    out = []
    trees = [(x, 120)] if v == 0 else [(x - 14 * d * s, 128), (x + 16 * d * s, 92)]
    for bx, height in trees:
        parts, tx = _birch_trunk(bx, y, s, height, 0, night)
        out += parts
        for k, side in enumerate((-1, 1, -1, 1)):
            yy = y - (height * 0.5 + k * 14) * s
            out.append(f'<line x1="{_f(tx)}" y1="{_f(yy)}" x2="{_f(tx + side * 26 * s)}" y2="{_f(yy - 22 * s)}" '
                       f'stroke="#d9e2e8" stroke-width="{_f(3 * s)}" stroke-linecap="round"/>')
        out.append(f'<ellipse cx="{_f(tx)}" cy="{_f(y - height * s)}" rx="{_f(30 * s)}" ry="{_f(16 * s)}" fill="{SNOW}" opacity="0.85"/>')
    return out


# --- snowmen ---------------------------------------------------------------------------------------

SCARVES = ["#e2374a", "#2f7d62", "#ffb057", "#5aa9e6"]


def _snowman(x, y, s, rng, night, v, d):
    """Three balls (or two), coal eyes, a carrot, a scarf, stick arms and a hat on the head."""
    balls = ((22, 20), (16, 54), (11, 79)) if v != 2 else ((24, 22), (14, 56))
    out = []
    for r, cy in balls:
        out.append(_circle(x, y - cy * s, r * s, SNOW))
        out.append(_circle(x + r * 0.3 * s * d, y - cy * s + r * 0.3 * s, r * 0.7 * s, SHADE, ' opacity="0.6"'))
    hr, hy = balls[-1]
    head_top = y - (hy + hr) * s
    neck = y - (hy - hr + 2) * s
    # Stick arms from the middle ball.
    mr, my = balls[-2] if len(balls) == 3 else balls[0]
    for side in (-1, 1):
        ax, ay = x + side * mr * 0.8 * s, y - (my + 2) * s
        out.append(f'<path d="M{_f(ax)},{_f(ay)} l{_f(side * 18 * s)},{_f(-10 * s)} l{_f(side * 6 * s)},{_f(-6 * s)} '
                   f'M{_f(ax + side * 18 * s)},{_f(ay - 10 * s)} l{_f(side * 7 * s)},{_f(2 * s)}" fill="none" '
                   f'stroke="{WOOD_DARK}" stroke-width="{_f(2.2 * s)}" stroke-linecap="round"/>')
    # Carrot, eyes, buttons.
    ey = y - (hy + 2) * s
    out.append(_poly([(x + 5 * s * d, ey + 1 * s), (x + 21 * s * d, ey + 4 * s), (x + 5 * s * d, ey + 5 * s)], "#ff7b2e"))
    for ex in (-3.5, 4.5):
        out.append(_circle(x + ex * s * d, ey - 1.5 * s, 1.7 * s, INK))
    for k in range(2):
        out.append(_circle(x, y - (my - 4 + k * 8) * s, 1.8 * s, INK))
    scarf = SCARVES[(v + int(rng.random() * 4)) % len(SCARVES)]
    out.append(_rect(x - (hr + 4) * s, neck - 3 * s, (hr * 2 + 8) * s, 6 * s, scarf, ' rx="3"'))
    out.append(_rect(x - (hr - 2) * s * d - (3 * s if d > 0 else 0), neck, 6 * s, 14 * s, scarf, ' rx="2"'))
    # The hat sits on the head: its brim a little below the head's top.
    brim = head_top + 3 * s
    if v in (0, 2):  # top hat with a band
        out.append(_rect(x - 14 * s, brim - 3 * s, 28 * s, 5 * s, "#17365c", ' rx="2"'))
        out.append(_rect(x - 9 * s, brim - 19 * s, 18 * s, 17 * s, "#17365c", ' rx="1.5"'))
        out.append(_rect(x - 9 * s, brim - 7 * s, 18 * s, 3.5 * s, "#e2374a"))
    elif v == 1:  # knitted cap with a bobble
        out.append(f'<path d="M{_f(x - 11 * s)},{_f(brim + 1 * s)} Q{_f(x - 10 * s)},{_f(brim - 15 * s)} {_f(x)},{_f(brim - 16 * s)} '
                   f'Q{_f(x + 10 * s)},{_f(brim - 15 * s)} {_f(x + 11 * s)},{_f(brim + 1 * s)} Z" fill="{scarf}"/>')
        out.append(_rect(x - 12 * s, brim - 2 * s, 24 * s, 5 * s, SNOW, ' rx="2"'))
        out.append(_circle(x, brim - 17 * s, 4.5 * s, SNOW))
    else:  # an upturned bucket
        out.append(_poly([(x - 11 * s, brim + 1 * s), (x + 11 * s, brim + 1 * s), (x + 8 * s, brim - 14 * s), (x - 8 * s, brim - 14 * s)], "#5aa9e6"))
        out.append(_rect(x - 11.5 * s, brim - 1 * s, 23 * s, 3 * s, "#1f4f7a"))
    return out


# --- signs -------------------------------------------------------------------------------------------

def _sign(x, y, s, rng, night, v, d):
    if v == 0:  # the arrow board: this way
        return [_rect(x - 3 * s, y - 70 * s, 6 * s, 72 * s, WOOD),
                _poly([(x - 26 * s, y - 70 * s), (x + 22 * s, y - 70 * s), (x + 34 * s, y - 58 * s), (x + 22 * s, y - 46 * s),
                       (x - 26 * s, y - 46 * s)], "#a9744c"),
                _poly([(x - 14 * s, y - 62 * s), (x + 8 * s, y - 62 * s), (x + 8 * s, y - 66 * s), (x + 18 * s, y - 58 * s),
                       (x + 8 * s, y - 50 * s), (x + 8 * s, y - 54 * s), (x - 14 * s, y - 54 * s)], SNOW),
                _rect(x - 28 * s, y - 74 * s, 52 * s, 6 * s, SNOW, ' rx="3"')]
    if v == 1:  # a caution triangle: steep ahead
        return [_rect(x - 2.5 * s, y - 66 * s, 5 * s, 68 * s, "#8a97a6"),
                _poly([(x, y - 96 * s), (x + 22 * s, y - 58 * s), (x - 22 * s, y - 58 * s)], "#e2374a"),
                _poly([(x, y - 88 * s), (x + 15 * s, y - 62 * s), (x - 15 * s, y - 62 * s)], SNOW),
                _poly([(x - 9 * s, y - 65 * s), (x + 9 * s, y - 65 * s), (x + 9 * s, y - 74 * s)], INK),
                f'<ellipse cx="{_f(x)}" cy="{_f(y - 93 * s)}" rx="{_f(7 * s)}" ry="{_f(3 * s)}" fill="{SNOW}"/>']
    if v == 2:  # a signpost with two boards
        return [_rect(x - 3 * s, y - 88 * s, 6 * s, 90 * s, WOOD),
                _poly([(x - 2 * s, y - 84 * s), (x + 30 * s, y - 84 * s), (x + 38 * s, y - 77 * s), (x + 30 * s, y - 70 * s),
                       (x - 2 * s, y - 70 * s)], "#a9744c"),
                _poly([(x + 2 * s, y - 64 * s), (x - 26 * s, y - 64 * s), (x - 33 * s, y - 57 * s), (x - 26 * s, y - 50 * s),
                       (x + 2 * s, y - 50 * s)], "#94633f"),
                _rect(x + 4 * s, y - 79 * s, 22 * s, 3 * s, SNOW), _rect(x - 22 * s, y - 59 * s, 20 * s, 3 * s, SNOW),
                _rect(x - 4 * s, y - 90 * s, 36 * s, 5 * s, SNOW, ' rx="2.5"')]
    # a banded trail marker pole
    out = [_rect(x - 3.5 * s, y - 84 * s, 7 * s, 86 * s, "#f5f7f9")]
    for k in range(4):
        out.append(_rect(x - 3.5 * s, y - (80 - k * 18) * s, 7 * s, 8 * s, "#ff7b2e"))
    out.append(_circle(x, y - 86 * s, 5 * s, SNOW))
    return out


# --- buildings -------------------------------------------------------------------------------------

def _cabin(x, y, s, rng, night, v, d):
    glow = "#ffd166" if night else "#ffe6a8"
    if v == 1:  # a small shed with a woodpile
        out = [_rect(x - 30 * s, y - 40 * s, 60 * s, 42 * s, "#8a5a3b"),
               _poly([(x - 38 * s, y - 38 * s), (x, y - 66 * s), (x + 38 * s, y - 38 * s)], SNOW),
               _rect(x - 8 * s, y - 26 * s, 16 * s, 28 * s, "#4a2e1f")]
        for k in range(3):
            for j in range(3 - k):
                out.append(_circle(x + d * (44 + j * 9 + k * 4.5) * s, y - (5 + k * 8) * s, 4.5 * s, "#c28a5c"))
                out.append(_circle(x + d * (44 + j * 9 + k * 4.5) * s, y - (5 + k * 8) * s, 2 * s, "#7a4e33"))
        return out
    if v == 2:  # an A-frame hut
        out = [_poly([(x - 48 * s, y + 2), (x, y - 92 * s), (x + 48 * s, y + 2)], "#6b4430"),
               _poly([(x - 52 * s, y + 2), (x, y - 98 * s), (x - 40 * s, y + 2)], SNOW),
               _poly([(x + 52 * s, y + 2), (x, y - 98 * s), (x + 40 * s, y + 2)], SHADE),
               _poly([(x - 14 * s, y + 2), (x, y - 36 * s), (x + 14 * s, y + 2)], "#4a2e1f"),
               _rect(x - 7 * s, y - 64 * s, 14 * s, 12 * s, glow)]
        return out
    out = [_rect(x - 46 * s, y - 56 * s, 92 * s, 58 * s, "#7a4e33")]
    for k in range(4):
        out.append(_rect(x - 46 * s, y - (52 - 14 * k) * s, 92 * s, 3 * s, "#5f3b27"))
    out.append(_poly([(x - 58 * s, y - 54 * s), (x, y - 100 * s), (x + 58 * s, y - 54 * s)], SNOW))
    out.append(_poly([(x - 52 * s, y - 54 * s), (x, y - 90 * s), (x + 52 * s, y - 54 * s)], SHADE))
    if night:
        out.append(_circle(x + 16 * s * d, y - 30 * s, 26 * s, "#ffd166", ' opacity="0.18"'))
    out.append(_rect(x + (6 if d > 0 else -26) * s, y - 40 * s, 20 * s, 18 * s, glow))
    out.append(_rect(x + (-30 if d > 0 else 12) * s, y - 36 * s, 18 * s, 38 * s, "#4a2e1f"))
    out.append(_rect(x + (26 if d > 0 else -36) * s, y - 96 * s, 10 * s, 24 * s, "#5b687b"))
    return out


def _lantern(x, y, s, rng, night, v, d):
    if v == 1:  # a short stake with a lamp on top
        lx, ly = x, y - 44 * s
        out = [_rect(x - 3 * s, y - 38 * s, 6 * s, 40 * s, "#27344a")]
    else:  # a crook post with the lamp hanging from it
        out = [_rect(x - 2.5 * s, y - 80 * s, 5 * s, 82 * s, "#27344a"),
               f'<path d="M{_f(x)},{_f(y - 80 * s)} q{_f(14 * s * d)},0 {_f(14 * s * d)},{_f(10 * s)}" fill="none" stroke="#27344a" stroke-width="{_f(3 * s)}"/>']
        lx, ly = x + 14 * s * d, y - 62 * s
    if night:
        for r, a in ((34, 0.08), (22, 0.14), (13, 0.25)):
            out.append(_circle(lx, ly, r * s, "#ffd166", f' opacity="{a}"'))
    out.append(_rect(lx - 6 * s, ly - 8 * s, 12 * s, 16 * s, "#ffb057", ' rx="3"'))
    out.append(_rect(lx - 3 * s, ly - 5 * s, 6 * s, 10 * s, "#fff3c4", ' rx="2"'))
    out.append(_poly([(lx - 8 * s, ly - 8 * s), (lx + 8 * s, ly - 8 * s), (lx, ly - 14 * s)], "#27344a"))
    return out


# --- ice -------------------------------------------------------------------------------------------

def _arch(x, y, s, rng, night, v, d):
    if v == 1:  # a cluster of ice pillars
        out = []
        for dx, h, w in ((-18, 50, 9), (0, 74, 12), (16, 40, 8)):
            cx = x + dx * s * d
            out.append(_rect(cx - w * s, y - h * s, 2 * w * s, h * s + 2, "#8fd0ee", ' opacity="0.6" rx="3"'))
            out.append(_rect(cx - w * 0.55 * s, y - (h - 6) * s, 3 * s, (h - 12) * s, "#ffffff", ' opacity="0.55"'))
            out.append(f'<ellipse cx="{_f(cx)}" cy="{_f(y - h * s)}" rx="{_f((w + 2) * s)}" ry="{_f(3.5 * s)}" fill="{SNOW}"/>')
        return out
    r, t = 60 * s, 16 * s
    path = (f"M{_f(x - r)},{_f(y)} A{_f(r)},{_f(r)} 0 0 1 {_f(x + r)},{_f(y)} "
            f"L{_f(x + r - t)},{_f(y)} A{_f(r - t)},{_f(r - t)} 0 0 0 {_f(x - r + t)},{_f(y)} Z")
    return [f'<path d="{path}" fill="#8fd0ee" opacity="0.55"/>',
            f'<path d="M{_f(x - r + 6 * s)},{_f(y - 20 * s)} A{_f(r - 6 * s)},{_f(r - 6 * s)} 0 0 1 {_f(x)},{_f(y - r + 6 * s)}" '
            f'fill="none" stroke="#ffffff" stroke-width="{_f(3 * s)}" opacity="0.7" stroke-linecap="round"/>']


def _crystal(x, y, s, rng, night, v, d):
    shapes = [((-14, 44, 9), (0, 64, 11), (13, 38, 8)), ((-8, 78, 12), (12, 46, 9)),
              ((0, 36, 14), (20, 22, 8), (-18, 26, 9))][v]
    out = []
    for dx, h, w in shapes:
        cx = x + dx * s * d
        out.append(_poly([(cx - w * s, y), (cx - w * 0.6 * s, y - h * 0.8 * s), (cx, y - h * s), (cx + w * 0.6 * s, y - h * 0.8 * s),
                          (cx + w * s, y)], "#8fd0ee", ' opacity="0.75"'))
        out.append(_poly([(cx - w * 0.2 * s, y), (cx, y - h * s), (cx + w * 0.5 * s, y - h * 0.75 * s)], "#ffffff", ' opacity="0.6"'))
    return out


# --- flags and lights --------------------------------------------------------------------------------

FLAG_COLOURS = ["#e2374a", "#ffd166", "#ff7b2e", "#2f7d62", "#5aa9e6"]


def _pennant(x, y, s, colour, height=90):
    return [_rect(x - 2 * s, y - height * s, 4 * s, (height + 2) * s, "#cfd8e0"),
            f'<path d="M{_f(x + 2 * s)},{_f(y - (height - 2) * s)} q{_f(18 * s)},{_f(6 * s)} {_f(34 * s)},{_f(2 * s)} '
            f'l{_f(-6 * s)},{_f(12 * s)} l{_f(6 * s)},{_f(12 * s)} q{_f(-16 * s)},{_f(4 * s)} {_f(-34 * s)},{_f(-2 * s)} Z" fill="{colour}"/>']


def _flag(x, y, s, rng, night, v, d):
    colour = FLAG_COLOURS[int(rng.random() * len(FLAG_COLOURS))]
    if v == 0:
        return _pennant(x, y, s, colour)
    if v == 1:  # a slalom gate: two short poles, red and blue
        out = []
        for dx, c in ((-20, "#e2374a"), (20, "#5aa9e6")):
            out.append(_rect(x + dx * s - 2 * s, y - 60 * s, 4 * s, 62 * s, c))
            out.append(_rect(x + dx * s + 2 * s, y - 58 * s, 18 * s, 14 * s, c))
        return out
    # bunting between two poles
    out = [_rect(x - 40 * s, y - 76 * s, 4 * s, 78 * s, "#cfd8e0"), _rect(x + 36 * s, y - 76 * s, 4 * s, 78 * s, "#cfd8e0"),
           f'<path d="M{_f(x - 38 * s)},{_f(y - 74 * s)} Q{_f(x)},{_f(y - 52 * s)} {_f(x + 38 * s)},{_f(y - 74 * s)}" fill="none" stroke="#8a97a6" stroke-width="{_f(1.5 * s)}"/>']
    for k in range(6):
        t = (k + 0.5) / 6
        bx = (1 - t) ** 2 * (x - 38 * s) + 2 * t * (1 - t) * x + t * t * (x + 38 * s)
        by = (1 - t) ** 2 * (y - 74 * s) + 2 * t * (1 - t) * (y - 52 * s) + t * t * (y - 74 * s)
        out.append(_poly([(bx - 5 * s, by), (bx + 5 * s, by), (bx, by + 11 * s)], FLAG_COLOURS[(k + v) % len(FLAG_COLOURS)]))
    return out


def _lights(x, y, s, rng, night, v, d):
    colours = ["#ffd166", "#e2374a", "#8fd0ee", "#ff7b2e", "#7fe0a0"]
    if v == 1:  # a little fir dressed in lights, a star on top
        out = _fir(x, y, s * 0.8, night, 3, 40, 42, snow=0.6)
        for k in range(9):
            bx = x + ((k * 37) % 19 - 9) * (1.6 - k * 0.12) * s
            by = y - (18 + k * 8) * s
            if night:
                out.append(_circle(bx, by, 6 * s, colours[k % 5], ' opacity="0.2"'))
            out.append(_circle(bx, by, 2.8 * s, colours[k % 5]))
        top = y - (14 + 42 + 2 * 42 * 0.6) * 0.8 * s
        out.append(_poly([(x, top - 8 * s), (x + 3 * s, top - 2 * s), (x + 8 * s, top - 1 * s), (x + 4 * s, top + 3 * s),
                          (x + 5 * s, top + 9 * s), (x, top + 6 * s), (x - 5 * s, top + 9 * s), (x - 4 * s, top + 3 * s),
                          (x - 8 * s, top - 1 * s), (x - 3 * s, top - 2 * s)], "#ffd166"))
        return out
    out = [_rect(x - 40 * s, y - 70 * s, 4 * s, 72 * s, "#27344a"), _rect(x + 36 * s, y - 70 * s, 4 * s, 72 * s, "#27344a"),
           f'<path d="M{_f(x - 38 * s)},{_f(y - 68 * s)} Q{_f(x)},{_f(y - 40 * s)} {_f(x + 38 * s)},{_f(y - 68 * s)}" fill="none" stroke="#27344a" stroke-width="{_f(2 * s)}"/>']
    for k in range(7):
        t = (k + 0.5) / 7
        bx = (1 - t) ** 2 * (x - 38 * s) + 2 * t * (1 - t) * x + t * t * (x + 38 * s)
        by = (1 - t) ** 2 * (y - 68 * s) + 2 * t * (1 - t) * (y - 40 * s) + t * t * (y - 68 * s) + 4 * s
        c = colours[k % len(colours)]
        if night:
            out.append(_circle(bx, by, 8 * s, c, ' opacity="0.2"'))
        out.append(_circle(bx, by, 3.5 * s, c))
    return out


# --- small things every snowy course has -------------------------------------------------------------

def _rock(x, y, s, rng, night, v, d):
    """A boulder under a cap of snow."""
    w, h = (34, 22) if v == 0 else (22, 30)
    return [f'<ellipse cx="{_f(x)}" cy="{_f(y - h * 0.5 * s)}" rx="{_f(w * s)}" ry="{_f(h * 0.6 * s)}" fill="#6e7c8f"/>',
            f'<ellipse cx="{_f(x + 6 * s * d)}" cy="{_f(y - h * 0.4 * s)}" rx="{_f(w * 0.6 * s)}" ry="{_f(h * 0.35 * s)}" fill="#5b687b"/>',
            f'<ellipse cx="{_f(x - 4 * s * d)}" cy="{_f(y - h * 0.95 * s)}" rx="{_f(w * 0.75 * s)}" ry="{_f(h * 0.3 * s)}" fill="{SNOW}"/>']


def _fence(x, y, s, rng, night, v, d):
    """A short run of snow fence, its posts capped with snow."""
    out = []
    n = 4 + v
    for k in range(n):
        px = x + (k - (n - 1) / 2) * 16 * s
        out.append(_rect(px - 2.5 * s, y - 34 * s, 5 * s, 36 * s, WOOD))
        out.append(_circle(px, y - 34 * s, 3.5 * s, SNOW))
    half = (n - 1) / 2 * 16 * s
    for yy in (24, 12):
        out.append(_rect(x - half, y - yy * s, 2 * half, 3.5 * s, "#94633f"))
    return out


def _stump(x, y, s, rng, night, v, d):
    """A sawn stump with an axe-cut top and snow on it."""
    return [_rect(x - 12 * s, y - 22 * s, 24 * s, 24 * s, WOOD, ' rx="3"'),
            f'<ellipse cx="{_f(x)}" cy="{_f(y - 22 * s)}" rx="{_f(12 * s)}" ry="{_f(4 * s)}" fill="#c28a5c"/>',
            f'<ellipse cx="{_f(x)}" cy="{_f(y - 22 * s)}" rx="{_f(6 * s)}" ry="{_f(2 * s)}" fill="#a9744c"/>',
            f'<ellipse cx="{_f(x + 3 * s * d)}" cy="{_f(y - 25 * s)}" rx="{_f(9 * s)}" ry="{_f(3 * s)}" fill="{SNOW}"/>']


SCENERY = {"pine": (_pine, 4), "birch": (_birch, 3), "snowman": (_snowman, 4), "sign": (_sign, 4),
           "cabin": (_cabin, 3), "lantern": (_lantern, 2), "arch": (_arch, 2), "crystal": (_crystal, 3),
           "flag": (_flag, 3), "star": (_lights, 2), "rock": (_rock, 2), "fence": (_fence, 2), "stump": (_stump, 1)}
# Small things that stand between a level's own scenery, by ground material.
FILLERS = {"snow": ["fence", "rock", "stump"], "rock": ["rock", "stump"], "ice": ["rock", "fence"]}


def draw_scenery(svg, lv, recs, rng, night):
    """The near scenery along the course, kept clear of hazards and the finish, on flat ground."""
    hazard_x = [(r["x"] - r["height"] - 1.5, r["x"] + r["height"] + 1.5)
                for r in recs if r["name"] in ("death", "finish") and r["height"] < 20]
    kinds = list(lv.look["scenery"])
    fillers = FILLERS[lv.look["ground"]]
    x = 1.5 + rng.random() * 2
    x_end = lv.figures["xext"][1] - 1.0
    last_kind, last_variant = None, {}
    while x < x_end:
        s = ground_surface_at(lv, x)
        flat = s is not None and all(
            (ground_surface_at(lv, x + dx) or 99) - s < 0.25 and s - (ground_surface_at(lv, x + dx) or -99) < 0.25
            for dx in (-1.0, 1.0))
        clear = all(not (a < x < b) for a, b in hazard_x)
        if flat and clear:
            # One in four is a small filler; never the same kind twice running, and a kind's
            # variants take turns from a random start, so a look comes back only after the others.
            pool = fillers if rng.random() < 0.25 else kinds
            choices = [k for k in pool if k != last_kind] or pool
            kind = choices[int(rng.random() * len(choices))]
            drawer, variants = SCENERY[kind]
            v = (last_variant.get(kind, int(rng.random() * variants)) + 1) % variants
            last_kind, last_variant[kind] = kind, v
            facing = 1 if rng.random() < 0.5 else -1
            if kind == "sign" and v in (0, 2):
                facing = 1  # an arrow points the way the course runs
            scale = 0.75 + rng.random() * 0.35
            svg.add(f'<g opacity="{0.88 if kind in ("pine", "birch") else 0.95}">')
            for part in drawer(x * PX, s * PX + 6, scale, rng, night, v, facing):
                svg.add(part)
            svg.add("</g>")
            x += (2.5 if kind in fillers else 4.0) + rng.random() * 4.0
        else:
            x += 0.7
