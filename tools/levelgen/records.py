"""From outlines to records: board counts fitted to each level's figure, records laid out."""

import math

from geometry import edge_kind, edge_record, HALF_THICKNESS
from figures import BOARD_MIX


def _poly_edges(poly):
    """(index, p, q) for the boards of one piece: an outline's edges all round, a post's one."""
    pts = poly["pts"]
    if poly["kind"] == "post":
        yield 0, pts[0], pts[1]
        return
    for i in range(len(pts)):
        yield i, pts[i], pts[(i + 1) % len(pts)]


def _laying_order(lv):
    """Outlines in the order they were built, then the end posts: a post added to a level leaves
    every other board where it stood in the level's array."""
    return ([p for p in lv.polys if p["kind"] != "post"] +
            [p for p in lv.polys if p["kind"] == "post"])


def edges(lv):
    """(poly, index, p, q) for every board edge of the level."""
    for poly in _laying_order(lv):
        for i, p, q in _poly_edges(poly):
            yield poly, i, p, q


def _post_kinds(lv):
    return [edge_kind(p, q) for poly in lv.polys if poly["kind"] == "post"
            for _, p, q in _poly_edges(poly)]


def _is_top(poly, i):
    """Edges of the ridden top path of a ground body (or the top of a block)."""
    if poly["kind"] == "ground":
        return i < poly["ntop"] - 1
    return i == 0


def count_kinds(lv):
    counts = {"flat": 0, "upright": 0, "sloped": 0}
    for _, _, p, q in edges(lv):
        counts[edge_kind(p, q)] += 1
    return counts


def _split(poly, i):
    pts = poly["pts"]
    p, q = pts[i], pts[(i + 1) % len(pts)]
    mid = (round((p[0] + q[0]) / 2, 3), round((p[1] + q[1]) / 2, 3))
    pts.insert(i + 1, mid)
    if poly["kind"] == "ground" and i < poly["ntop"] - 1:
        poly["ntop"] += 1


def _piece_order(lv):
    """Each piece's place in the level, for breaking ties by something that does not change
    from one run to the next (never by where Python happens to keep an object)."""
    return {id(poly): k for k, poly in enumerate(lv.polys)}


def _candidates(lv, kind):
    """Edges of `kind` that may be laid as two boards, best first: the ones no wheel rides, the
    longest; among equal lengths upright edges from the left, the others from the top."""
    out = []
    order = _piece_order(lv)
    for poly, i, p, q in edges(lv):
        if poly["fixed"] or edge_kind(p, q) != kind:
            continue
        length = math.hypot(q[0] - p[0], q[1] - p[1])
        if length < 1.2:
            continue
        place = (p[0] + q[0]) / 2 if kind == "upright" else (p[1] + q[1]) / 2
        out.append((_is_top(poly, i), -length, place, order[id(poly)], i, poly))
    out.sort(key=lambda t: t[:5])
    return out


def _dent_candidates(lv):
    """Bottom boards (never ridden) that can be laid as a shallow upward V of two sloped boards."""
    out = []
    order = _piece_order(lv)
    for poly, i, p, q in edges(lv):
        if poly["fixed"] or poly["kind"] != "ground" or _is_top(poly, i):
            continue
        if edge_kind(p, q) == "flat" and p[0] > q[0] and 2.0 <= p[0] - q[0] <= 9.0:
            out.append((-(p[0] - q[0]), order[id(poly)], i, poly))
    out.sort(key=lambda t: t[:3])
    return out


def _dent(poly, i):
    pts = poly["pts"]
    p, q = pts[i], pts[(i + 1) % len(pts)]
    half = (p[0] - q[0]) / 2
    mid = (round((p[0] + q[0]) / 2, 3), round(p[1] - half * 0.12, 3))
    pts.insert(i + 1, mid)


def fit_board_counts(levels):
    """Lays long edges as several boards until every level has its board count, steering the
    added boards so that the flat / upright / sloped mix over all levels comes out as stated."""
    have = {"flat": 0, "upright": 0, "sloped": 0}
    for lv in levels:
        for k, v in count_kinds(lv).items():
            have[k] += v
        for k in _post_kinds(lv):
            have[k] -= 1
    need = {k: BOARD_MIX[k] - have[k] for k in have}
    for lv in levels:
        # An end post is one of its level's added boards, as if a long edge had been split.
        for k in _post_kinds(lv):
            need[k] -= 1
        deficit = lv.figures["terrain"] - sum(count_kinds(lv).values())
        if deficit < 0:
            raise SystemExit(f"level {lv.n}: {-deficit} boards more than its figure")
        while deficit > 0:
            if need["flat"] < 0 and need["sloped"] >= 2:
                dents = _dent_candidates(lv)
                if dents:
                    *_, i, poly = dents[0]
                    _dent(poly, i)
                    need["flat"] += 1
                    need["sloped"] -= 2
                    deficit -= 1
                    continue
            deficit -= 1
            order = sorted(need, key=lambda k: -need[k])
            for kind in order:
                cands = _candidates(lv, kind)
                if cands:
                    *_, i, poly = cands[0]
                    _split(poly, i)
                    need[kind] -= 1
                    break
            else:
                raise SystemExit(f"level {lv.n}: nothing left to split")
    return need


def level_records(lv):
    """The level's records as dicts, in the order they are written."""
    out = []
    for poly in _laying_order(lv):
        for i, p, q in _poly_edges(poly):
            x, y, w, rot = edge_record(p, q)
            out.append({"type": "rectangle", "name": "terrain", "x": x, "y": y, "width": w,
                        "height": HALF_THICKNESS, "rotation": rot, "sensor": False,
                        "bodyType": 0, "poly": poly, "edge": i})
    # Hazards go in beside the ground they belong to, the finish gate a third of the way in.
    for hz in sorted(lv.hazards, key=lambda h: -h["x"]):
        rec = {"type": "rectangle", "name": "death", "x": hz["x"], "y": hz["y"], "width": hz["w"],
               "height": hz["h"], "rotation": 0.0, "sensor": hz["sensor"], "bodyType": 0,
               "hazard": hz}
        at = next((k for k, r in enumerate(out) if r["name"] == "terrain" and r["x"] > hz["x"]),
                  len(out))
        out.insert(at, rec)
    f = lv.finish
    out.insert(len(out) // 3, {"type": "rectangle", "name": "finish", "x": f["x"], "y": f["y"],
                               "width": f["w"], "height": f["h"], "rotation": 0.0,
                               "sensor": f["sensor"], "bodyType": 0})
    return out
