"""The twenty courses, easiest first. Lengths in world units; see README.md for what each asks.

Each design walks a Course from the start to the finish run. Edge y values are board centre
lines (the ground surface is 0.1 higher). Gaps in kill-floor levels need no water of their own.
"""

import math

from course import Course, Level, HALF_THICKNESS, ground_surface_at
from figures import FIGURES, LOOKS

DESIGNS = {}


def design(n):
    def register(fn):
        DESIGNS[n] = fn
        return fn
    return register


def begin(lv, edge, bottom=None, start_flat=5.0):
    f = lv.figures
    x0 = f["xext"][0] + HALF_THICKNESS
    bottom = f["yext"][1] - HALF_THICKNESS if bottom is None else bottom
    if x0 < 1.0:
        c = Course(lv, x0, edge, bottom, wall_top=f["yext"][0] + HALF_THICKNESS)
        start_x = 3.0
    else:
        c = Course(lv, x0, edge, bottom)
        start_x = round(x0 + 1.8, 3)
        # 1.8 from the end leaves no room for a 0.6 wall behind the rear wheel: a post closes
        # the end instead, as high as the level reaches.
        lv.end_post(x0, edge, f["yext"][0])
    lv.start = (start_x, round(edge - HALF_THICKNESS - 1.1, 3))
    c.flat(start_x + start_flat - c.x)
    if f["kill_floor"] and n_is_not_special(lv):
        lv.kill_floor()
    return c


def n_is_not_special(lv):
    return lv.n != 20


def gapless(c):
    return "water"


# ---------------------------------------------------------------------------------------------
@design(1)
def level1(lv):
    c = begin(lv, 6.3)
    c.hump(8, 0.7).flat(3).trench(0.7, 1.0)
    c.flat(3).hump(10, 0.9)
    c.slope(12.5, 0.01)            # a barely falling stretch
    c.trench(0.7, 1.0).flat(2).step(0.06)
    c.flat(3).ball_trench().flat(3)
    c.jump(1.8, 0.3, 12)
    c.flat(2).checkpoint(1.0).flat(4).trench(0.7, 1.0)
    c.flat(2).slope(5, 0.4).trench(0.7, 1.0)
    c.flat(6.5)  # room to get set for the last jump
    c.jump(2.0, 0.2, 12)
    c.flat(2).trench(0.7, 1.0).flat(2)
    c.finish_run()


@design(2)
def level2(lv):
    c = begin(lv, 6.0)
    c.flat(3).trench(0.8, 1.1)
    c.flat(3).jump(2.2, 0.4, 14)
    c.flat(2).seesaw()
    c.trench(0.8, 1.1).flat(2).checkpoint()
    c.flat(3).hump(10, 1.2, n=3).trench(0.8, 1.1)
    c.flat(8).box_bridge("Crate", 2, 1.0)
    c.flat(3).trench(0.8, 1.1).flat(2)
    c.jump(2.6, 0.4, 14)
    c.flat(6).trench(0.8, 1.1)
    c.flat(4)
    c.finish_run()


@design(3)
def level3(lv):
    c = begin(lv, 6.0)
    c.roll(6, 0.4).flat(2)
    c.jump(2.8, 0.3, 15, hazard=None)
    c.flat(2).trench(0.8, 1.2).flat(2).log_bridge()
    c.flat(2).stairs(1, 2.0, 0.6).checkpoint()
    c.flat(3).icicles(6, 3.3).flat(2)
    c.slope(6, -1.2).flat(2).trench(0.8, 1.2).flat(2)
    c.jump(3.0, 0.4, 15, hazard=None)
    c.flat(2).ball_trench().flat(3).checkpoint()
    c.roll(6, 0.4).trench(0.8, 1.2).flat(2).trench(0.8, 1.2).flat(2)
    c.jump(2.8, 0.3, 15, hazard=None)
    c.flat(2).spikebed(0.8, 0.35).flat(3)
    c.finish_run()


@design(4)
def level4(lv):
    c = begin(lv, 7.0)
    c.hump(8, 1.3).flat(2).trench(0.8, 1.2)
    c.flat(2).jump(3.2, 0.3, 17, hazard=None)
    c.flat(1).seesaw().checkpoint()
    c.stairs(2, 2.2, 0.4).icicles(6, 3.2).flat(2)
    c.curve(6, -1.4).flat(2).box_bridge("IceBlock", 2, 2.0).flat(1).trench(0.8, 1.2)
    c.flat(1).jump(3.4, 0.4, 17, hazard=None).flat(2).checkpoint()
    c.trench(0.8, 1.2).flat(2).hump(8, 1.0).spikebed(0.8, 0.35)
    c.curve(5, -1.2).flat(1).trench(0.8, 1.2).flat(1)
    # A crystal frozen deep in the rock of the last hill.
    lv.hazard_raw(99.408, 5.965, 0.0, 0.012, "crystal")
    c.curve(97.0 - c.x, 5.6 - c.y, n=3).to(100.6, 5.6)
    c.curve(2.0, 0.5, n=2)
    c.finish_run(edge=6.1)


@design(5)
def level5(lv):
    c = begin(lv, 6.5)
    c.flat(6).trench(1.0, 1.0, sensor=False)
    c.flat(4).jump(2.6, 0.3, 15)
    c.flat(3).trench(1.0, 1.0, sensor=False).flat(3).checkpoint()
    c.slope(8, -1.0).flat(3)
    c.spikebed(1.2, 0.4, sensor=False).flat(4)
    c.flat(4).spikebed(1.0, 0.35, sensor=False)
    c.flat(3).place("Barrel", 2.5, 1.0).flat(4).jump(2.8, 0.3, 15)
    c.flat(3).trench(1.0, 1.0, sensor=False).flat(5)
    c.finish_run()


@design(6)
def level6(lv):
    c = begin(lv, 5.5)
    c.jump(3.0, 0.0, 18, hazard=None)
    c.flat(2).trench(0.8, 0.9).flat(2)
    c.jump(3.2, -0.1, 18, hazard=None)
    c.seesaw(tail=3.0).checkpoint()
    c.flat(1).curve(3, -0.6).jump(3.4, 0.1, 18, hazard=None)
    c.flat(1).spikebed(0.9, 0.35).flat(2).trench(0.8, 0.9).flat(2)
    c.stairs(1, 1.6, 0.5).curve(3, -0.8).jump(3.0, -0.2, 18, hazard=None)
    c.flat(2).checkpoint().flat(1).spikebed(0.9, 0.35).flat(2).trench(0.8, 0.9).flat(2)
    c.spikebed(0.9, 0.35).flat(2).slope(3, -0.5).jump(3.2, 0.0, 18, hazard=None).flat(2)
    c.trench(0.8, 0.9).flat(4)
    c.finish_run()


@design(7)
def level7(lv):
    c = begin(lv, 5.4)
    c.hump(8, 1.0).flat(2).trench(0.9, 0.9)
    c.flat(3).jump(3.2, 0.3, 18)
    c.flat(2).log_bridge(depth=0.75)
    c.flat(3).hump(9, 1.2).checkpoint()
    c.flat(3).curve(5, -0.9).flat(2).trench(0.9, 0.9)
    c.flat(2).box_bridge("Crate", 3, 0.8)
    c.flat(3).jump(3.4, 0.3, 18)
    c.flat(3).stairs(2, 2.5, 0.25).checkpoint()
    c.flat(2).trench(0.9, 0.9).flat(3).hump(8, 0.8).flat(3)
    c.finish_run()


@design(8)
def level8(lv):
    c = begin(lv, 5.3)
    c.jump(3.4, 0.0, 20, hazard=None)
    c.flat(2).spikebed(1.0, 0.35).flat(2).trench(0.8, 1.0)
    c.flat(2).curve(3, -0.6).jump(3.6, -0.1, 20, hazard=None).flat(2).checkpoint()
    c.flat(1).box_bridge("IceBlock", 2, 2.0).flat(2).spikebed(1.0, 0.35, sensor=False)
    c.flat(2).spikebed(1.0, 0.35).flat(2).jump(3.8, 0.1, 20, hazard=None)
    c.flat(1).seesaw(tail=3.0).trench(0.8, 1.0)
    c.flat(2).curve(3, -0.6).jump(3.6, -0.1, 20, hazard=None).flat(1).checkpoint()
    c.spikebed(1.0, 0.35).flat(2).trench(0.8, 1.0).flat(2).spikebed(1.0, 0.35)
    c.flat(2).ball_trench().flat(1.5).trench(0.8, 1.0)
    c.flat(1)
    c.finish_run()


@design(9)
def level9(lv):
    c = begin(lv, 6.0)
    c.flat(3).spikebed(0.9, 0.35)
    c.flat(3).jump(3.8, 0.3, 20, hazard=None)
    c.flat(2).trench(0.8, 1.2).flat(3).checkpoint()
    c.slope(6, -0.4).flat(1).icicles(6, 3.0).trench(0.8, 1.2)
    c.flat(2).jump(4.0, 0.4, 20, hazard=None)
    c.flat(1).log_bridge().flat(2).checkpoint()
    c.flat(3).spikebed(1.0, 0.35).flat(3)
    c.slope(4, -1.0).jump(3.6, 0.2, 20, hazard=None)
    c.flat(2).spikebed(1.0, 0.35).flat(2).trench(0.8, 1.2).flat(1).spikebed(0.8, 0.35)
    c.flat(2).jump(3.4, 0.2, 20, hazard=None).flat(2)
    c.finish_run()


@design(10)
def level10(lv):
    c = begin(lv, 6.4)
    c.hump(10, 1.5, n=3).flat(2).jump(3.6, 0.3, 20)
    c.flat(2).seesaw().checkpoint()
    c.slope(7, -1.6).flat(2).icicles(5, 3.0).flat(2)
    c.jump(4.0, 0.3, 20)
    c.flat(2).trench(1.0, 1.0, kind="spikes", sensor=False).flat(2).spikebed(0.8, 0.35)
    c.flat(2).checkpoint().hump(10, 1.4, n=3).flat(3).jump(3.8, 0.2, 20).flat(3)
    c.place("Snowball", 2.0, 0.5).flat(5)
    c.finish_run()


@design(11)
def level11(lv):
    c = begin(lv, 5.8)
    c.jump(3.6, 0.3, 22, hazard=None)
    c.flat(2).spikebed(0.9, 0.35).flat(2).spikebed(1.2, 0.35).flat(2)
    c.jump(3.8, 0.3, 22, hazard=None).flat(1).checkpoint()
    c.flat(1).spikebed(1.0, 0.35).flat(2).spikebed(0.9, 0.35).flat(2)
    c.place("Crate", 1.5, 0.5).flat(3)
    c.slope(5, -1.5).flat(1).jump(4.0, 0.3, 22, hazard=None)
    c.flat(2).spikebed(1.0, 0.35).flat(2).trench(0.8, 1.0).flat(2).checkpoint()
    c.icicles(5, 2.9).flat(2).spikebed(1.0, 0.35).flat(1).jump(3.8, 0.3, 22, hazard=None)
    c.flat(2).trench(0.8, 1.0).flat(2).spikebed(1.0, 0.35).flat(2).spikebed(0.8, 0.35).flat(2)
    c.finish_run()


@design(12)
def level12(lv):
    c = begin(lv, 5.4)
    c.jump(3.6, 0.0, 22, hazard=None)
    c.flat(2).stairs(2, 1.6, 0.2).trench(0.8, 0.9).flat(2)
    c.curve(3, -0.6).jump(3.8, 0.0, 22, hazard=None).flat(1).checkpoint()
    c.box_bridge("Crate", 2, 1.0).flat(2).seesaw(tail=3.0)
    c.jump(4.0, -0.2, 22, hazard=None)
    c.flat(1).spikebed(1.0, 0.35).flat(2).trench(0.8, 0.9).flat(2).checkpoint()
    c.spikebed(1.0, 0.35, sensor=False).flat(2).curve(3, -0.6).jump(3.8, 0.0, 22, hazard=None)
    c.flat(1.2).ball_trench("Barrel").flat(1).spikebed(0.8, 0.35)
    c.curve(3, -0.6).jump(3.6, 0.0, 22, hazard=None).flat(2).trench(0.8, 0.9)
    c.flat(1.5)
    c.finish_run()


@design(13)
def level13(lv):
    c = begin(lv, 5.6)
    c.hump(8, 1.2).trench(0.9, 1.0).flat(2)
    c.jump(3.8, 0.3, 22)
    c.flat(2).spikebed(1.2, 0.35).flat(3).icicles(6, 2.9).checkpoint()
    c.trench(0.9, 1.0).flat(2).curve(5, -1.2).flat(1).jump(4.0, 0.5, 22)
    c.flat(2).box_bridge("IceBlock", 2, 2.5).flat(2).spikebed(1.2, 0.35).flat(3)
    c.checkpoint().hump(8, 1.0).trench(0.9, 1.0).curve(3, -0.6).jump(3.8, 0.3, 22)
    c.flat(2).trench(0.9, 1.0).flat(3)
    c.finish_run()


@design(14)
def level14(lv):
    c = begin(lv, 4.8)
    c.hump(8, 1.0).trench(0.8, 0.8).flat(2)
    c.jump(3.8, 0.6, 22, depth=0.6)
    c.flat(2).spikebed(1.2, 0.35).flat(2).curve(4, -0.8).checkpoint()
    c.icicles(6, 2.85).trench(0.8, 0.8).flat(2)
    c.jump(4.0, 0.6, 22, depth=0.6)
    c.flat(2).log_bridge(depth=0.6).flat(2).checkpoint()
    c.flat(2).spikebed(1.2, 0.35).flat(2).curve(4, -0.8)
    c.jump(4.2, 0.7, 22, depth=0.6).flat(2)
    c.icicles(5, 2.85).trench(0.8, 0.8).flat(3)
    c.finish_run()


@design(15)
def level15(lv):
    c = begin(lv, 6.4)
    c.hump(9, 1.5).trench(0.8, 1.2).flat(2)
    c.jump(4.2, 1.0, 24)
    c.flat(2).spikebed(1.3, 0.35).flat(3).checkpoint()
    c.curve(6, -1.8).flat(1).icicles(6, 2.85).trench(0.8, 1.2)
    c.flat(2).jump(4.4, 1.1, 24).flat(2).seesaw(tail=3.0)
    c.trench(0.8, 1.2).flat(2).checkpoint().spikebed(1.2, 0.35).flat(2).trench(0.8, 1.2)
    c.flat(2).curve(4, -0.8).jump(4.0, 0.8, 24).flat(3)
    c.trench(0.8, 1.2).flat(2)
    c.finish_run()


@design(16)
def level16(lv):
    c = begin(lv, 5.8)
    c.jump(3.8, 0.0, 24, hazard=None)
    c.flat(2).trench(0.8, 1.0, sensor=False).flat(2).spikebed(1.2, 0.35, sensor=False).flat(2)
    c.jump(4.0, -0.1, 24, hazard=None).flat(1).checkpoint()
    c.flat(1).spikebed(1.0, 0.35, sensor=False).flat(2).trench(0.8, 1.0, sensor=False).flat(2)
    c.curve(3, -0.8).jump(4.2, 0.1, 24, hazard=None)
    c.flat(2).spikebed(1.2, 0.35, sensor=False).flat(2).trench(0.8, 1.0, sensor=False)
    c.flat(1).checkpoint().place("IceBlock", 2.2, 3.0).flat(3).jump(4.0, -0.1, 24, hazard=None)
    c.flat(2).spikebed(1.0, 0.35, sensor=False).flat(2).trench(0.8, 1.0, sensor=False).flat(2)
    c.spikebed(1.2, 0.35, sensor=False).flat(2).trench(0.8, 1.0, sensor=True).flat(1.5)
    c.spikebed(0.8, 0.35, sensor=False).flat(1.5)
    c.finish_run()


@design(17)
def level17(lv):
    c = begin(lv, 6.2)
    c.jump(4.0, 0.3, 26, hazard=None)
    c.flat(2).spikebed(1.3, 0.35).flat(2).curve(4, -1.2).flat(1)
    c.jump(4.2, 0.4, 26, hazard=None).flat(1).checkpoint()
    c.log_bridge().flat(2).icicles(5, 2.85).flat(1)
    c.jump(4.4, 0.3, 26, hazard=None).flat(2)
    c.box_bridge("Crate", 2, 1.0).flat(2).spikebed(1.2, 0.35).flat(2).checkpoint()
    c.flat(1).curve(4, -1.2).jump(4.4, 0.4, 26, hazard=None).flat(3).spikebed(1.0, 0.35).flat(2)
    c.finish_run()


@design(18)
def level18(lv):
    c = begin(lv, 5.9)
    c.hump(8, 1.2).trench(0.8, 1.0).flat(2)
    c.jump(4.4, 0.6, 26)
    c.flat(2).spikebed(1.3, 0.35).flat(2).trench(0.8, 1.0).flat(2).checkpoint()
    c.icicles(5, 2.8).curve(5, -1.5).jump(4.6, 0.8, 26)
    c.flat(2).trench(0.8, 1.0).flat(2).spikebed(1.3, 0.35).flat(2).checkpoint()
    c.icicles(5, 2.8).trench(0.8, 1.0).flat(1).curve(3, -0.8).jump(4.4, 0.6, 26)
    c.flat(2).spikebed(1.3, 0.35).flat(2).icicles(4, 2.8).flat(2)
    c.trench(0.8, 1.0).flat(3)
    c.finish_run()


@design(19)
def level19(lv):
    c = begin(lv, 6.6)
    c.flat(6).trench(0.8, 1.2).flat(2)
    c.jump(4.4, 0.6, 26)
    c.flat(2).spikebed(1.3, 0.35).flat(2).trench(0.8, 1.2).flat(1)
    c.slope(5, -1.0).flat(3).icicles(5, 2.8).flat(2).spikebed(1.3, 0.35)
    c.to(53.754, 6.5)
    # Stepping stone over freezing water: its edges are four boards of their own.
    bl, br = (55.194, 7.311), (57.760, 7.339)
    a_left = 3.112 + math.pi / 2
    tl = (bl[0] + 0.8 * math.cos(a_left), bl[1] + 0.8 * math.sin(a_left))
    a_right = -0.027 + math.pi / 2
    a_top = 4.703 + math.pi / 2
    # The right edge's length keeps the top edge at its slope.
    k = math.tan(a_top)
    dx_r, dy_r = math.cos(a_right), math.sin(a_right)
    l2 = ((br[1] - tl[1]) - k * (br[0] - tl[0])) / (dy_r - k * dx_r)
    tr = (br[0] - l2 * dx_r, br[1] - l2 * dy_r)
    lv.polygon([tl, tr, br, bl], kind="block", fixed=True)
    c.gap(57.88 - 53.754, 0.0)
    c.flat(2).checkpoint().flat(1).spikebed(1.0, 0.35).flat(2)
    c.slope(5, -1.9).jump(4.4, 0.6, 26, depth=4.034)
    c.flat(1).icicles(4, 2.8).slope(4, 1.0).checkpoint()
    c.spikebed(1.3, 0.35).flat(2).jump(4.6, 0.6, 26)
    c.flat(2).trench(0.8, 1.2).flat(2).spikebed(1.3, 0.35).flat(2)
    c.finish_run()


@design(20)
def level20(lv):
    lv.hazard_raw(54.626, 8.375, 0.375, 54.709, "killfloor")
    c = begin(lv, 5.7)
    c.jump(4.4, 0.1, 28, kick=1.7, hazard=None)
    c.flat(2).spikebed(1.3, 0.35).flat(2).trench(0.8, 0.9)
    c.flat(1).curve(3, -0.4).jump(4.6, -0.1, 28, kick=1.7, hazard=None).flat(1).checkpoint()
    c.spikebed(1.0, 0.35).flat(2).trench(0.8, 0.9).flat(1)
    c.jump(4.6, -0.2, 28, kick=1.7, hazard=None)
    c.flat(2).spikebed(1.3, 0.35, sensor=False).flat(2).checkpoint()
    c.seesaw(tail=3.0).curve(3, -0.4).jump(4.6, 0.0, 28, kick=1.7, hazard=None)
    c.flat(2).spikebed(1.0, 0.35).flat(2).trench(0.8, 0.9).flat(2).spikebed(1.3, 0.35).flat(2)
    c.finish_run()


def build(n):
    lv = Level(n, FIGURES[n], LOOKS[n])
    DESIGNS[n](lv)
    # A checkpoint post stands on the highest ground under its foot.
    for i, (x, _) in enumerate(lv.checkpoints):
        under = [ground_surface_at(lv, x + dx) for dx in (-0.42, -0.2, 0.0, 0.2, 0.42)]
        lv.checkpoints[i] = (x, round(min(s for s in under if s is not None) - 0.01, 3))
    return lv
