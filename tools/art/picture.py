"""Sprites of the make-a-picture game, and the places of its checkpoints and dots.

Writes the SVGs into picture/sprites (and the home tray's dot-to-dot button into home/sprites); run
by tools/art/build.py, whose -v prints, per shape, the sixteen checkpoint positions in world units
(y up, from the shape's centre) that the scene file uses.

Every shape is one closed outline in world units. The outline sprite draws it as a soft dashed
track; the picture fills the same outline in colour with a few details, so that the traced line,
the outline and the revealed picture agree.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import *  # noqa: E402,F403

D = 'picture/sprites'
HOME = 'home/sprites'

PX = 100          # px per world unit
CANVAS = 720      # every shape sprite: 7.2 x 7.2 units, the shape's centre in the middle
TRACK = '#A38B70'  # the outline to follow: a soft, warm grey-brown
SW = 10           # outline stroke of the pictures, px
MIN_GAP = 1.0     # units along the outline between two checkpoints, at least


def to_px(p):
    x, y = p
    return (CANVAS / 2 + x * PX, CANVAS / 2 - y * PX)


def pts_px(points):
    return [to_px(p) for p in points]


def arc(cx, cy, r, a0, a1, n):
    """points on a circle from angle a0 to a1 (degrees, counter-clockwise positive), n steps"""
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# ---- the six outlines (closed, clockwise, first point = checkpoint "1") ---------------------------

def house_outline():
    return [(0, 2.9), (3.0, 0.35), (2.3, 0.35), (2.3, -2.75), (-2.3, -2.75), (-2.3, 0.35), (-3.0, 0.35)]


def star_outline():
    pts = []
    for i in range(10):
        r = 3.1 if i % 2 == 0 else 1.32
        a = math.radians(90 - i * 36)
        pts.append((r * math.cos(a), r * math.sin(a) - 0.15))
    return pts


def heart_outline():
    pts = []
    n = 64
    for i in range(n):
        t = math.pi * 2 * i / n  # t = 0 is the dip at the top; increasing t runs clockwise
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((x * 0.185, y * 0.185 + 0.45))
    return pts


def fish_outline():
    # the body is an ellipse facing right; the tail fans out on the left
    cx, rx, ry = 0.55, 2.35, 1.65
    body = [(cx + rx * math.cos(math.radians(a)), ry * math.sin(math.radians(a)))
            for a in [150 - i * 5 for i in range(61)]]  # from the upper back over the nose to the belly
    tail = [(-2.95, -1.55), (-2.45, 0), (-2.95, 1.55)]
    return body + tail


def car_outline():
    pts = [(-1.7, 1.65), (0.55, 1.65), (1.3, 0.45), (2.55, 0.3), (3.05, -0.1), (3.05, -1.15)]
    pts += arc(1.8, -1.15, 0.78, 0, -180, 12)        # front wheel arch, under the wheel
    pts += arc(-1.8, -1.15, 0.78, 0, -180, 12)       # back wheel arch
    pts += [(-3.05, -1.15), (-3.05, 0.25), (-2.4, 0.45)]
    return pts


def tree_outline():
    cy, r = 0.85, 2.15

    def canopy(a):  # a round crown with seven soft bumps
        rr = r + 0.2 * math.cos(math.radians(7 * (a - 90)))
        return (rr * math.cos(math.radians(a)), cy + rr * math.sin(math.radians(a)))

    right = [canopy(a) for a in range(90, -77, -6)]      # over the top and down the right side
    left = [canopy(a) for a in range(-104, -271, -6)]    # up the left side back to the top
    return right + [(0.5, -1.45), (0.5, -2.85), (-0.5, -2.85), (-0.5, -1.45)] + left[:-1]


SHAPES = [('house', house_outline), ('star', star_outline), ('fish', fish_outline),
          ('heart', heart_outline), ('car', car_outline), ('tree', tree_outline)]


def checkpoints(outline, n=16):
    """n points along the closed outline: its first point and every corner (so that the straight line
    between two checkpoints never cuts a corner off), then the longest gaps halved until there are n"""
    m = len(outline)
    seg = [math.dist(outline[i], outline[(i + 1) % m]) for i in range(m)]
    total = sum(seg)
    at = [sum(seg[:i]) for i in range(m)]  # distance along the outline of every vertex

    def turn(i):
        a, b, c = outline[i - 1], outline[i], outline[(i + 1) % m]
        h1 = math.atan2(b[1] - a[1], b[0] - a[0])
        h2 = math.atan2(c[1] - b[1], c[0] - b[0])
        return abs((math.degrees(h2 - h1) + 180) % 360 - 180)

    # Corners closer than MIN_GAP to one already taken are left out: the crayon would reach both.
    chosen = [0.0]
    for i in sorted(range(m), key=lambda i: -turn(i)):
        if turn(i) > 30 and len(chosen) < n and all(
                min(abs(at[i] - c), total - abs(at[i] - c)) >= MIN_GAP for c in chosen):
            chosen.append(at[i])
    chosen.sort()
    while len(chosen) < n:
        gaps = [((chosen[(k + 1) % len(chosen)] - chosen[k]) % total or total, k) for k in range(len(chosen))]
        g_, k = max(gaps)
        chosen.append((chosen[k] + g_ / 2) % total)
        chosen.sort()

    def point(d):
        i = max(j for j in range(m) if at[j] <= d + 1e-9)
        t = (d - at[i]) / seg[i] if seg[i] else 0
        a, b = outline[i], outline[(i + 1) % m]
        return (round(a[0] + (b[0] - a[0]) * t, 3), round(a[1] + (b[1] - a[1]) * t, 3))

    return [point(d) for d in chosen]


def corners_before(outline, cps):
    """for each checkpoint, the outline's corners between the checkpoint before it (the last one for
    the first) and it, in drawing order: the drawn outline passes them, so that it keeps the outline's
    corners where no checkpoint stands"""
    m = len(outline)
    seg = [math.dist(outline[i], outline[(i + 1) % m]) for i in range(m)]
    total = sum(seg)
    at = [sum(seg[:i]) for i in range(m)]

    def turn(i):
        a, b, c = outline[i - 1], outline[i], outline[(i + 1) % m]
        h1 = math.atan2(b[1] - a[1], b[0] - a[0])
        h2 = math.atan2(c[1] - b[1], c[0] - b[0])
        return abs((math.degrees(h2 - h1) + 180) % 360 - 180)

    def along(p):  # where on the outline a checkpoint stands
        best = None
        for i in range(m):
            a, b = outline[i], outline[(i + 1) % m]
            L = seg[i] or 1e-9
            t = max(0.0, min(1.0, ((p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1])) / (L * L)))
            q = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            d = math.dist(p, q)
            if best is None or d < best[0]:
                best = (d, at[i] + t * seg[i])
        return best[1]

    pos = [along(c) for c in cps]
    out = []
    for k in range(len(cps)):
        lo, hi = pos[k - 1], pos[k]
        span = (hi - lo) % total
        corners = []
        for i in range(m):
            d = (at[i] - lo) % total
            if turn(i) > 30 and 1e-3 < d < span - 1e-3 and min(math.dist(outline[i], c) for c in cps) > 0.05:
                corners.append((d, (round(outline[i][0], 3), round(outline[i][1], 3))))
        out.append([c for _, c in sorted(corners)])
    return out


# ---- sprites -------------------------------------------------------------------------------

def outline_sprite(name, outline):
    p = pts_px(outline)
    body = [poly(p, '#FFFFFF', None, None, op=0.55),
            poly(p, None, TRACK, 18, extra='stroke-dasharray="2 28"'),
            poly(p, None, TRACK, 6, op=0.5)]
    write(D, 'outline_' + name, svg(CANVAS, CANVAS, body))


def picture_sprite(name, outline, fill, details):
    p = pts_px(outline)
    body = [poly(p, OUT, OUT, SW * 2), poly(p, fill)] + details + [poly(p, None, OUT, SW)]
    write(D, 'picture_' + name, svg(CANVAS, CANVAS, body))


def R(x, y, w, h, rx, fill, stroke=OUT, sw=SW * 0.7):
    """a rectangle given in world units (x, y = top-left corner, y up)"""
    X, Y = to_px((x, y))
    return rect(X, Y, w * PX, h * PX, rx * PX, fill, stroke, sw)


def C(x, y, r, fill, stroke=OUT, sw=SW * 0.7, op=None):
    X, Y = to_px((x, y))
    return circle(X, Y, r * PX, fill, stroke, sw, op)


def E(x, y, rx, ry, fill, op=None):
    X, Y = to_px((x, y))
    return ellipse(X, Y, rx * PX, ry * PX, fill, op=op)


def pictures():
    h = house_outline()
    roof = [(0, 2.9), (3.0, 0.35), (-3.0, 0.35)]
    picture_sprite('house', h, CREAM, [
        poly(pts_px(roof), ROOF, OUT, SW * 0.7),
        E(-0.9, 1.5, 0.6, 0.14, WHITE, op=0.35),
        R(-0.55, -1.2, 1.1, 1.55, 0.45, WOOD_D), C(0.3, -2.0, 0.08, SUN, None),
        R(-1.9, -0.15, 0.95, 0.95, 0.15, SKY), R(0.95, -0.15, 0.95, 0.95, 0.15, SKY),
        R(-1.9, -0.6, 0.95, 0.05, 0, OUT, None), R(0.95, -0.6, 0.95, 0.05, 0, OUT, None),
        R(-2.3, -2.45, 4.6, 0.3, 0, '#7BC96F', None),
        C(-0.02, 1.35, 0.4, SUN),
    ])
    picture_sprite('star', star_outline(), SUN, [
        poly(pts_px([(x * 0.55, y * 0.55 - 0.07) for x, y in star_outline()]), '#FFE680'),
        E(-0.5, 0.35, 0.16, 0.26, OUT), E(0.5, 0.35, 0.16, 0.26, OUT),
        E(-0.55, 0.45, 0.05, 0.07, WHITE), E(0.45, 0.45, 0.05, 0.07, WHITE),
        path('M{},{} Q{},{} {},{}'.format(*[f(v) for v in to_px((-0.55, -0.25)) + to_px((0, -0.8)) + to_px((0.55, -0.25))]),
             None, OUT, SW * 0.8),
        C(-1.0, -0.35, 0.22, PINK, None, op=0.6), C(1.0, -0.35, 0.22, PINK, None, op=0.6),
    ])
    fin = [(0.2, 1.55), (-0.6, 2.15), (-1.1, 1.25)]
    picture_sprite('fish', fish_outline(), BLUE, [
        poly(pts_px(fin), '#2A65C4', OUT, SW * 0.7),
        E(0.3, -0.55, 1.8, 0.75, '#7DB3FF'),
        poly(pts_px([(-2.95, -1.55), (-2.45, 0), (-2.95, 1.55), (-1.9, 0.7), (-1.9, -0.7)]), '#2A65C4'),
        C(1.75, 0.45, 0.36, WHITE), C(1.85, 0.45, 0.17, OUT, None),
        C(-0.2, 0.3, 0.3, '#7DB3FF', None, op=0.8), C(0.6, -0.1, 0.25, '#7DB3FF', None, op=0.8),
        path('M{},{} Q{},{} {},{}'.format(*[f(v) for v in to_px((2.35, -0.5)) + to_px((2.6, -0.75)) + to_px((2.85, -0.45))]),
             None, OUT, SW * 0.7),
    ])
    picture_sprite('heart', heart_outline(), PINK, [
        E(-1.35, 1.35, 0.6, 0.35, WHITE, op=0.45),
        poly(pts_px([(x * 0.6, y * 0.6 + 0.05) for x, y in heart_outline()]), '#FF6F9C'),
        C(0, -0.4, 0.2, '#FFFFFF', None, op=0.0),
    ])
    picture_sprite('car', car_outline(), BRICK, [
        poly(pts_px([(-1.5, 1.4), (0.4, 1.4), (1.0, 0.5), (-2.05, 0.5)]), SKY, OUT, SW * 0.7),
        R(-0.62, 1.4, 0.14, 0.95, 0, OUT, None),
        R(-0.1, 0.15, 0.5, 0.12, 0.06, OUT, None),
        C(2.75, -0.25, 0.22, SUN),
        R(-3.1, -0.55, 0.35, 0.35, 0.1, '#FF9E80'),
        C(1.8, -1.15, 0.68, '#4A4A4A'), C(1.8, -1.15, 0.3, '#D8D8D8'),
        C(-1.8, -1.15, 0.68, '#4A4A4A'), C(-1.8, -1.15, 0.3, '#D8D8D8'),
        E(-1.8, 0.95, 0.8, 0.1, WHITE, op=0.3),
    ])
    t = tree_outline()
    picture_sprite('tree', t, LEAF, [
        R(-0.5, -1.1, 1.0, 1.75, 0.1, WOOD_D),
        poly(pts_px([(x * 0.8, (y - 0.85) * 0.8 + 1.0) for x, y in t[:70]]), '#63C05F'),
        C(-0.9, 1.4, 0.22, BRICK), C(0.8, 1.9, 0.22, BRICK), C(0.3, 0.3, 0.22, BRICK), C(-1.2, 0.2, 0.22, BRICK),
        C(1.3, 0.8, 0.22, BRICK),
        E(-0.7, 2.3, 0.5, 0.18, WHITE, op=0.3),
    ])


def rocket_dots():
    """the dot-to-dot figure: 17 dots, the last on the first, so that sixteen lines close it"""
    right = [(0, 3.35), (0.8, 2.35), (1.2, 1.0), (1.2, -0.7), (2.3, -1.75), (2.3, -2.85), (1.2, -2.15), (0.75, -2.7)]
    pts = right + [(0, -2.7)] + [(-x, y) for x, y in reversed(right[1:])]
    return pts + [pts[0]]


def rocket_picture():
    dots = rocket_dots()[:-1]
    body = [poly(pts_px(dots), OUT, OUT, SW * 2), poly(pts_px(dots), CREAM)]
    body += [poly(pts_px([(0, 3.35), (0.8, 2.35), (-0.8, 2.35)]), BRICK, OUT, SW * 0.7),
             poly(pts_px([(1.2, -0.7), (2.3, -1.75), (2.3, -2.85), (1.2, -2.15)]), BRICK, OUT, SW * 0.7),
             poly(pts_px([(-1.2, -0.7), (-2.3, -1.75), (-2.3, -2.85), (-1.2, -2.15)]), BRICK, OUT, SW * 0.7),
             poly(pts_px([(0.75, -2.7), (0, -2.7), (-0.75, -2.7), (-0.4, -3.45), (0, -3.15), (0.4, -3.45)]), SUN, OUT, SW * 0.6),
             C(0, 0.9, 0.62, SKY), C(-0.18, 1.08, 0.16, WHITE, None, op=0.8),
             R(-1.2, -1.2, 2.4, 0.35, 0, BLUE, OUT, SW * 0.5),
             E(-0.6, 1.9, 0.12, 0.5, WHITE, op=0.4)]
    body.append(poly(pts_px(dots), None, OUT, SW))
    write(D, 'picture_rocket', svg(CANVAS, CANVAS, body))


def intro_bg():
    W, H = 1500, 1000
    defs = lingrad('night', [('0%', '#2B2D6E'), ('70%', '#5B5BB0'), ('100%', '#9B8BD6')])
    body = [rect(0, 0, W, H, 0, 'url(#night)')]
    stars = [(120, 120, 1), (300, 80, .7), (520, 170, 1), (760, 60, .8), (980, 140, 1.1), (1200, 90, .7),
             (1380, 200, 1), (210, 330, .8), (680, 300, .7), (1100, 320, .9), (1420, 420, .7), (420, 420, .6)]
    for x, y, k in stars:
        body.append(poly(star_points(x, y, 26 * k, 11 * k), SUN, OUT, 3))
    # the moon with a sleepy smile
    body.append(path('M1215,165 A90,90 0 1 0 1320,290 A75,75 0 1 1 1215,165 Z', '#FFF4B0', OUT, 5))
    # hills
    body += [path(f'M0,{H} L0,760 Q300,640 620,740 Q980,850 1500,700 L1500,{H} Z', '#4E9A55', OUT, 6),
             path(f'M0,{H} L0,880 Q420,790 800,880 Q1160,960 1500,860 L1500,{H} Z', GRASS, OUT, 6)]
    write(D, 'intro_bg', svg(W, H, body, defs))


def telescope():
    W, H = 360, 360
    body = []
    # tripod
    for x2 in (80, 180, 280):
        body.append(line(180, 200, x2, 340, OUT, 24))
    for x2 in (80, 180, 280):
        body.append(line(180, 200, x2, 340, WOOD_D, 12))
    # the tube, pointing up to the right
    tube = g(outlined([(S_rect(-120, -34, 240, 68, 20), BLUE), (S_rect(90, -46, 60, 92, 16), VIOLET),
                       (S_rect(-150, -24, 40, 48, 10), SUN)], 6) +
             [rect(-100, -26, 180, 12, 6, WHITE, op=0.35), circle(0, 0, 12, SUN, OUT, 4)],
             'translate(180 170) rotate(-32)')
    body.append(tube)
    body.append(poly(star_points(320, 40, 30, 13), SUN, OUT, 4))
    write(D, 'telescope', svg(W, H, body))


def picture_bg():
    W, H = 1500, 1000
    body = [rect(0, 0, W, H, 0, '#F7E3C0')]
    # planks of the table
    for i in range(6):
        body.append(rect(0, i * 170 - 10, W, 165, 0, WOOD if i % 2 == 0 else '#E0AC78'))
        body.append(line(0, i * 170 - 12, W, i * 170 - 12, WOOD_D, 6, op=0.6))
    # the paper sheet, slightly turned
    body.append(g([rect(-380, -440, 760, 880, 26, OUT), rect(-372, -432, 744, 864, 22, '#FFFDF6')],
                  'translate(750 505) rotate(-1.5)'))
    # a few crayons lying by the paper
    for k, (x, y, a, col) in enumerate([(140, 300, 70, BLUE), (200, 620, 100, BRICK), (1330, 380, -80, LEAF),
                                        (1300, 720, -105, SUN)]):
        body.append(g(outlined([(S_rect(-110, -22, 200, 44, 10), col), (S_poly([(90, -22), (140, 0), (90, 22)], 6), col)], 5) +
                      [rect(-70, -22, 30, 44, 0, CREAM, OUT, 3)], f'translate({x} {y}) rotate({a})'))
    write(D, 'picture_bg', svg(W, H, body))


def crayon():
    """the handle: a fat crayon, its tip at the sprite's centre, the body up and to the right"""
    S = 220
    c = S / 2
    parts = outlined([(S_poly([(0, 0), (34, -18), (34, 18)], 6), VIOLET), (S_rect(30, -22, 100, 44, 12), VIOLET)], 6)
    parts += [rect(58, -22, 22, 44, 0, CREAM, OUT, 3), rect(36, -16, 88, 9, 4, WHITE, op=0.35)]
    body = [g(parts, f'translate({c} {c}) rotate(-45)')]
    write(D, 'crayon', svg(S, S, body))


def dots():
    write(D, 'checkpoint', svg(40, 40, [circle(20, 20, 13, CREAM, OUT, 4), circle(20, 20, 5, TRACK)]))
    write(D, 'dot', svg(60, 60, [circle(30, 30, 22, VIOLET, OUT, 5), circle(24, 24, 6, WHITE, op=0.6)]))
    write(D, 'dot_marker', svg(40, 40, [circle(20, 20, 14, SUN, OUT, 4)]))
    write(D, 'glow', svg(120, 120, [circle(60, 60, 52, SUN, None, op=0.45), circle(60, 60, 40, SUN, OUT, 4, op=0.0)]))


def button_dots():
    """the home tray's dot-to-dot tile: four dots joined by a line on paper"""
    s = 150
    sw = max(3.0, s * 0.035)
    m = sw / 2 + 0.5
    w = s - 2 * m
    rx = s * 0.22
    body = [rect(m, m, w, w, rx, '#7A4FD6'), rect(m + w * 0.03, m, w * 0.94, w * 0.9, rx * 0.92, VIOLET),
            ellipse(m + w * 0.3, m + w * 0.16, w * 0.2, w * 0.07, WHITE, op=0.35), rect(m, m, w, w, rx, None, OUT, sw)]
    body += outlined([(S_rect(28, 30, 94, 86, 10), CREAM)], sw)
    pts = [(48, 96), (62, 50), (88, 78), (104, 44)]
    body.append(pline(pts[:3], OUT, 6))
    body.append(pline(pts[2:], OUT, 4, op=0.35))
    for x, y in pts:
        body.append(circle(x, y, 8, SUN, OUT, 3))
    write(HOME, 'button_dots', svg(s, s, body))


def build():
    """returns, per shape, the checkpoints in world units (y up, from the shape's centre), and the
    rocket's dots: the places the scene files use (picture_scenes.py writes them)."""
    layout = {}
    for name, fn in SHAPES:
        o = fn()
        outline_sprite(name, o)
        layout[name] = checkpoints(o)
    pictures()
    rocket_picture()
    layout['rocket_dots'] = [(round(x, 3), round(y, 3)) for x, y in rocket_dots()]
    intro_bg(); telescope(); picture_bg(); crayon(); dots(); button_dots()
    return layout
