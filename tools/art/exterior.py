"""The house exterior: the house (frame, wall, roof), the openings and their outlines, wall and roof
swatches as sheets (each a pattern as well as a colour), the cutting machine, windows, doors, door
designs, the fence, the garden. Geometry in world units (y up) where it matters; 100 px = 1 unit.

Writes exterior/sprites; run by tools/art/build.py.
"""
import json
import math
import os

from svglib import *
from common import cloud_shape

D = 'exterior/sprites'
LEAF_D = '#3A9440'
STEEL, STEEL_D = '#C8CCD4', '#8E96A3'
SUN_D = '#E0A91C'
HOLE = '#4A3424'        # the dark inside seen through a cut opening
GLASS = '#BFE8FF'

# House geometry (units, the house's own space): see HouseExterior.scene.json.
WALL_W, WALL_H = 7.0, 4.45
ROOF_W, ROOF_H = 8.0, 3.1
WIN = (1.3, 1.3)         # Window1, Window2
WIDE = (1.7, 1.2)        # Window3
DOOR = (1.4, 2.3)
CIRCLE = 1.1             # the round window's diameter


def sheet(folder, name, items, gap=12):
    """items: [(region, w, h, body)] laid out in a row; writes name.svg and name.sheet.json."""
    x = 0
    groups, regions = [], {}
    H = max(h for _, _, h, _ in items)
    for region, w, h, body in items:
        groups.append(g(body, f'translate({f(x)} 0)'))
        regions[region] = [x, 0, w, h]
        x += w + gap
    write(folder, name, svg(x - gap, H, groups))
    write_file(folder, name + '.sheet.json', json_text({'regions': regions}, width=60) + '\n')


# ---- wall patterns ------------------------------------------------------------------------------

def wall_base(w, h, col, sw):
    return [rect(sw, sw, w - 2 * sw, h - 2 * sw, 14, col)]


def wall_frame(w, h, sw):
    return [rect(w * 0.02, h - 18, w * 0.96, 14, 6, '#000000', op=0.10),
            rect(sw, sw, w - 2 * sw, h - 2 * sw, 14, None, OUT, sw)]


def wall_bricks(w, h, sw):
    col, mortar, shade = BRICK, '#F2C9A8', '#C8553C'
    body = [rect(sw, sw, w - 2 * sw, h - 2 * sw, 14, mortar)]
    bh, bw = 38, 92
    rows = int((h - 2 * sw) / bh) + 1
    for r in range(rows):
        y = sw + 3 + r * bh
        off = (r % 2) * bw / 2
        x = sw + 3 - off
        while x < w - sw:
            x0, x1 = max(x, sw + 3), min(x + bw - 6, w - sw - 3)
            y1 = min(y + bh - 6, h - sw - 3)
            if x1 - x0 > 8 and y1 - y > 6:
                body.append(rect(x0, y, x1 - x0, y1 - y, 6, col))
                body.append(rect(x0, y1 - 7, x1 - x0, 7, 3, shade))
            x += bw
    return body


def wall_boards(w, h, sw):
    col, dark = WOOD, WOOD_D
    body = wall_base(w, h, col, sw)
    n = 9
    for i in range(1, n):
        x = sw + (w - 2 * sw) * i / n
        body.append(line(x, sw + 4, x, h - sw - 4, dark, 5))
    for i in range(n):
        bx = sw + (w - 2 * sw) * (i + 0.5) / n
        ky = h * (0.25 + 0.5 * ((i * 37) % 10) / 10)
        body.append(ellipse(bx, ky, 9, 5, None, dark, 3, op=0.8))
        body.append(path(f'M{f(bx - 18)},{f(sw + 20)} Q{f(bx - 10)},{f(h / 2)} {f(bx - 16)},{f(h - sw - 20)}', None, dark, 2.5, op=0.6))
    return body


def wall_stripes(w, h, sw):
    body = wall_base(w, h, CREAM, sw)
    n = 14
    sx = (w - 2 * sw) / n
    for i in range(0, n, 2):
        body.append(rect(sw + i * sx, sw, sx, h - 2 * sw, 0, PINK))
    return body


def wall_dots(w, h, sw):
    body = wall_base(w, h, BLUE, sw)
    for r in range(7):
        for c in range(12):
            x = sw + 30 + c * 57 + (r % 2) * 28
            y = sw + 30 + r * 62
            if x < w - sw - 18 and y < h - sw - 18:
                body.append(circle(x, y, 11, '#FFFFFF', op=0.85))
    return body


def wall_scales(w, h, sw):
    body = wall_base(w, h, VIOLET, sw)
    rr = 30
    for r in range(int(h / (rr * 0.9)) + 1):
        y = sw + 10 + r * rr * 0.9
        for c in range(int(w / (rr * 2)) + 2):
            x = sw + c * rr * 2 + (r % 2) * rr
            if sw + 8 < x < w - sw - 8 and y < h - sw - 10:
                body.append(path(f'M{f(x - rr)},{f(y)} A{f(rr)},{f(rr)} 0 0 0 {f(x + rr)},{f(y)}', None, '#C2A6FF', 5))
    return body


def wall_stars(w, h, sw):
    body = wall_base(w, h, SUN, sw)
    for r in range(5):
        for c in range(8):
            x = sw + 48 + c * 86 + (r % 2) * 43
            y = sw + 46 + r * 86
            if x < w - sw - 30 and y < h - sw - 30:
                body.append(poly(star_points(x, y, 20, 9), '#FFF4DC', op=0.9))
    return body


WALLS = [wall_bricks, wall_boards, wall_stripes, wall_dots, wall_scales, wall_stars]
# The colour the outlines take on each wall (readable on it): scene file, WallsCuttingColors.


def walls():
    w, h = WALL_W * 100, WALL_H * 100
    sw = 5
    items = []
    for i, fn in enumerate(WALLS):
        items.append((str(i), w, h, fn(w, h, sw) + wall_frame(w, h, sw)))
    sheet(D, 'walls', items)


# ---- roofs --------------------------------------------------------------------------------------

def roof_shape(w, h, sw):
    m = sw + 4
    return [(m, h - m), (w / 2, m + 6), (w - m, h - m)]


def roof_clip_body(w, h, sw, col, pattern):
    pts = roof_shape(w, h, sw)
    body = [poly(pts, OUT, OUT, 26 + 2 * sw), poly(pts, col, col, 26)]
    # the pattern is drawn inside a slightly smaller triangle so it never crosses the outline
    cx, top = w / 2, pts[1][1]
    body += pattern(w, h, sw, cx, top)
    body += [rect(pts[0][0] + 10, h - sw - 30, w - 2 * pts[0][0] - 20, 18, 9, '#000000', op=0.12)]
    return body


def inside(w, h, x, y, margin=34):
    """whether (x, y) is inside the roof triangle, with a margin from its edges."""
    top, base = 20, h - 20
    if y < top + margin * 1.8 or y > base - margin:
        return False
    half = (y - top) / (base - top) * (w / 2)
    return abs(x - w / 2) < half - margin


def roof_tiles(col, line_col):
    def p(w, h, sw, cx, top):
        out = []
        rr = 34
        for r in range(10):
            y = top + 40 + r * rr * 0.95
            for c in range(-12, 13):
                x = cx + c * rr * 2 + (r % 2) * rr
                if inside(w, h, x, y):
                    out.append(path(f'M{f(x - rr)},{f(y)} A{f(rr)},{f(rr)} 0 0 0 {f(x + rr)},{f(y)}', None, line_col, 6))
        return out
    return p


def roof_rows(col, line_col):
    def p(w, h, sw, cx, top):
        out = []
        for r in range(9):
            y = top + 60 + r * 30
            half = (y - 20) / (h - 40) * (w / 2) - 40
            if half > 20 and y < h - 40:
                out.append(line(cx - half, y, cx + half, y, line_col, 6))
                for c in range(-12, 13):
                    x = cx + c * 48 + (r % 2) * 24
                    if abs(x - cx) < half - 10:
                        out.append(line(x, y, x, y + 24, line_col, 4))
        return out
    return p


def roof_stripes(col, line_col):
    def p(w, h, sw, cx, top):
        out = []
        for c in range(-8, 9):
            x = cx + c * 52
            ys = [y for y in range(40, int(h), 6) if inside(w, h, x, y, 22)]
            if ys:
                out.append(line(x, ys[0], x, ys[-1], line_col, 20))
        return out
    return p


def roof_dots(col, dot_col):
    def p(w, h, sw, cx, top):
        out = []
        for r in range(8):
            for c in range(-10, 11):
                x, y = cx + c * 56 + (r % 2) * 28, top + 50 + r * 46
                if inside(w, h, x, y, 26):
                    out.append(circle(x, y, 12, dot_col))
        return out
    return p


def roof_thatch(col, line_col):
    def p(w, h, sw, cx, top):
        out = []
        for r in range(6):
            y = top + 70 + r * 44
            for c in range(-24, 25):
                x = cx + c * 18
                if inside(w, h, x, y, 22):
                    out.append(line(x, y - 30, x + 4, y, line_col, 4))
        return out
    return p


def roof_stars(col, star_col):
    def p(w, h, sw, cx, top):
        out = []
        for r in range(6):
            for c in range(-8, 9):
                x, y = cx + c * 80 + (r % 2) * 40, top + 60 + r * 62
                if inside(w, h, x, y, 30):
                    out.append(poly(star_points(x, y, 20, 9), star_col))
        return out
    return p


ROOFS = [(ROOF, roof_tiles(ROOF, '#A63A2C')), (BLUE, roof_rows(BLUE, '#2A65C4')),
         (LEAF, roof_stripes(LEAF, '#6FCB73')), (VIOLET, roof_dots(VIOLET, '#D7C6FF')),
         ('#E8B85A', roof_thatch('#E8B85A', '#B98A35')), (PINK, roof_stars(PINK, '#FFF4DC'))]
ROOF_SHADES = ['#A63A2C', '#2A65C4', '#37873B', '#7449D6', '#B98A35', '#E0668C']


def roofs():
    w, h = ROOF_W * 100, ROOF_H * 100
    sw = 5
    sheet(D, 'roofs', [(str(i), w, h, roof_clip_body(w, h, sw, col, pat)) for i, (col, pat) in enumerate(ROOFS)])


def roof_backs():
    """behind each roof: its chimney and the dark underside of the eaves, in the roof's own colours."""
    w, h = ROOF_W * 100, ROOF_H * 100
    sw = 5
    items = []
    for i, (col, _) in enumerate(ROOFS):
        shade = ROOF_SHADES[i]
        cx = w / 2 + 230
        body = outlined([(S_rect(cx - 38, 36, 76, 170, 8), col), (S_rect(cx - 50, 22, 100, 30, 10), shade)], sw)
        body += [rect(cx - 26, 60, 12, 130, 6, '#FFFFFF', op=0.25)]
        items.append((str(i), w, h, body))
    sheet(D, 'roofback', items)


# ---- the frame behind the wall: the finished frame of the last scene ----------------------------

def house_frame():
    w, h = WALL_W * 100 + 20, (WALL_H + ROOF_H - 0.1) * 100 + 20
    sw = 4
    ox, oy = 10, 10 + (ROOF_H - 0.1) * 100   # wall's top-left corner
    bw = 34
    boards = []
    # posts
    for x in (0, 170, 350 - bw / 2, 530, WALL_W * 100 - bw):
        boards.append(S_rect(ox + x, oy, bw, WALL_H * 100, 6))
    # beams
    boards.append(S_rect(ox, oy, WALL_W * 100, bw, 6))
    boards.append(S_rect(ox, oy + WALL_H * 100 - bw, WALL_W * 100, bw, 6))
    # rafters as thick strokes up to the ridge
    ridge = (ox + WALL_W * 50, 14)
    body = outlined([(b, WOOD) for b in boards], sw)
    for ex in (ox - 40, ox + WALL_W * 100 + 40):
        body += [line(ex, oy + 10, ridge[0], ridge[1] + 14, OUT, bw + 2 * sw), line(ex, oy + 10, ridge[0], ridge[1] + 14, WOOD, bw)]
    body += [line(ridge[0], ridge[1] + 20, ridge[0], oy, OUT, bw + 2 * sw), line(ridge[0], ridge[1] + 20, ridge[0], oy, WOOD, bw)]
    # the nails driven in the frame scene, at the joints of the posts and the beams
    for x in (0, 170, 350 - bw / 2, 530, WALL_W * 100 - bw):
        for y in (oy + bw / 2, oy + WALL_H * 100 - bw / 2):
            body += [circle(ox + x + bw / 2, y, 7, STEEL, OUT, 2.5), circle(ox + x + bw / 2 - 2, y - 2, 2.2, WHITE, op=0.7)]
    # grain marks
    for x in (0, 170, 530):
        body.append(line(ox + x + bw * 0.62, oy + 40, ox + x + bw * 0.62, oy + WALL_H * 100 - 40, WOOD_D, 3))
    write(D, 'house_frame', svg(w, h, body))
    return w, h


# ---- outlines, edge lines, holes ----------------------------------------------------------------

def dashed_rect(w, h, sw):
    """a white dashed rounded rectangle (tinted by the scene), the shape to be cut."""
    W, H = w * 100 + 2 * sw, h * 100 + 2 * sw
    dash = 'stroke-dasharray="22 14"'
    body = [rect(sw, sw, W - 2 * sw, H - 2 * sw, 10, '#FFFFFF', op=0.22),
            rect(sw, sw, W - 2 * sw, H - 2 * sw, 10, None, '#FFFFFF', sw, extra=dash)]
    return svg(W, H, body)


def dashed_arcs(cx, cy, r, n, on):
    """n dashes round a circle, each `on` of its share of the way, as separate arcs: the rasteriser
    draws a stray spike where a dash pattern meets the start of a circle."""
    d = []
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + 2 * math.pi * on / n
        d.append(f'M{f(cx + r * math.cos(a0))},{f(cy + r * math.sin(a0))} '
                 f'A{f(r)},{f(r)} 0 0 1 {f(cx + r * math.cos(a1))},{f(cy + r * math.sin(a1))}')
    return ' '.join(d)


def outlines():
    sw = 9
    for name, (w, h) in (('outline_win', WIN), ('outline_wide', WIDE), ('outline_door', DOOR)):
        write(D, name, dashed_rect(w, h, sw))
    r = CIRCLE * 50
    S = CIRCLE * 100 + 2 * sw
    write(D, 'outline_circle', svg(S, S, [circle(S / 2, S / 2, r, '#FFFFFF', op=0.22),
                                          path(dashed_arcs(S / 2, S / 2, r, 10, 20 / 33), None, '#FFFFFF', sw,
                                               extra='stroke-linecap="round"')]))
    # the circle once cut, while the other openings are still being cut: its cut line drawn solid all
    # round, as a rectangle's finished sides are (the cut line's bar), over the wall it shows through
    write(D, 'circle_cut', svg(S, S, [circle(S / 2, S / 2, r, '#FFFFFF', op=0.22),
                                      circle(S / 2, S / 2, r, None, OUT, 12),
                                      circle(S / 2, S / 2, r, None, '#6B4E38', 4)]))
    # an edge line: a rounded bar one unit long, drawn from its top end (its pivot) downwards
    write(D, 'cut_line', svg(60, 100, [rect(2, 2, 56, 96, 28, OUT), rect(14, 8, 14, 70, 7, '#6B4E38')]))


def holes():
    """the openings once cut: a dark inside with a thin frame, the place a window or door goes."""
    sw = 5
    for name, (w, h) in (('hole_win', WIN), ('hole_wide', WIDE), ('hole_door', DOOR)):
        W, H = w * 100, h * 100
        write(D, name, svg(W, H, [rect(sw, sw, W - 2 * sw, H - 2 * sw, 10, HOLE, OUT, sw),
                                  rect(sw + 8, sw + 8, W - 2 * sw - 16, 14, 7, '#6B4E38')]))
    S = CIRCLE * 100
    write(D, 'hole_circle', svg(S, S, [circle(S / 2, S / 2, S / 2 - sw, HOLE, OUT, sw)]))


# ---- windows, doors, door designs ---------------------------------------------------------------

def glass(x, y, w, h, rx):
    return [rect(x, y, w, h, rx, GLASS),
            path(f'M{f(x + w * 0.15)},{f(y + h * 0.55)} L{f(x + w * 0.55)},{f(y + h * 0.15)}', None, '#FFFFFF', 6, op=0.8)]


def window_square(style):
    W, H = WIN[0] * 100, WIN[1] * 100
    sw = 4
    frame = [SUN, PINK, LEAF][style]
    body = [rect(sw, sw, W - 2 * sw, H - 2 * sw, 12, frame, OUT, sw)]
    if style == 0:    # four panes
        body += glass(16, 16, W - 32, H - 32, 6)
        body += [line(W / 2, 16, W / 2, H - 16, frame, 10), line(16, H / 2, W - 16, H / 2, frame, 10)]
    elif style == 1:  # arched top
        body += [path(f'M16,{H - 16} L16,{f(H * 0.5)} A{f(W / 2 - 16)},{f(W / 2 - 16)} 0 0 1 {W - 16},{f(H * 0.5)} L{W - 16},{H - 16} Z', GLASS)]
        body += [line(W / 2, 20, W / 2, H - 16, frame, 9)]
    else:             # shutters and a flower box
        body += glass(28, 16, W - 56, H - 46, 6)
        body += [rect(8, 12, 20, H - 40, 4, WOOD_D, OUT, 3), rect(W - 28, 12, 20, H - 40, 4, WOOD_D, OUT, 3),
                 rect(12, H - 34, W - 24, 24, 6, WOOD, OUT, 3)]
        for k in range(3):
            body.append(circle(34 + k * 31, H - 36, 8, [PINK, SUN, PINK][k], OUT, 2.5))
    body.append(rect(sw, sw, W - 2 * sw, H - 2 * sw, 12, None, OUT, sw))
    return svg(W, H, body)


def window_wide(style):
    W, H = WIDE[0] * 100, WIDE[1] * 100
    sw = 4
    frame = [BLUE, WOOD, VIOLET][style]
    body = [rect(sw, sw, W - 2 * sw, H - 2 * sw, 12, frame, OUT, sw)]
    if style == 0:    # three panes
        body += glass(16, 16, W - 32, H - 32, 6)
        body += [line(W / 3 + 5, 16, W / 3 + 5, H - 16, frame, 10), line(2 * W / 3 - 5, 16, 2 * W / 3 - 5, H - 16, frame, 10)]
    elif style == 1:  # a cross with a little roof over it
        body += glass(16, 22, W - 32, H - 38, 6)
        body += [line(W / 2, 22, W / 2, H - 16, frame, 10), line(16, H / 2 + 3, W - 16, H / 2 + 3, frame, 10),
                 rect(4, 4, W - 8, 16, 6, ROOF, OUT, 3)]
    else:             # a round-cornered picture window with a sill
        body += glass(16, 16, W - 32, H - 44, 26)
        body += [rect(6, H - 30, W - 12, 22, 8, CREAM, OUT, 3)]
    body.append(rect(sw, sw, W - 2 * sw, H - 2 * sw, 12, None, OUT, sw))
    return svg(W, H, body)


def window_round(style):
    S = CIRCLE * 100
    sw = 4
    c = S / 2
    frame = [SUN, LEAF, PINK][style]
    body = [circle(c, c, c - sw, frame, OUT, sw), circle(c, c, c - 16, GLASS)]
    if style == 0:    # a cross
        body += [line(c, 14, c, S - 14, frame, 9), line(14, c, S - 14, c, frame, 9)]
    elif style == 1:  # sun rays
        for k in range(8):
            a = math.radians(k * 45)
            body.append(line(c, c, c + (c - 16) * math.cos(a), c + (c - 16) * math.sin(a), frame, 5))
        body.append(circle(c, c, 12, frame, OUT, 3))
    else:             # a porthole with bolts
        body += [circle(c, c, c - 16, None, frame, 6)]
        for k in range(8):
            a = math.radians(k * 45 + 22.5)
            body.append(circle(c + (c - 10) * math.cos(a), c + (c - 10) * math.sin(a), 3.5, STEEL, OUT, 1.5))
    body.append(path(f'M{f(c - 26)},{f(c + 6)} L{f(c + 6)},{f(c - 26)}', None, '#FFFFFF', 6, op=0.8))
    body.append(circle(c, c, c - sw, None, OUT, sw))
    return svg(S, S, body)


def door(style):
    W, H = DOOR[0] * 100, DOOR[1] * 100
    sw = 4
    col = [WOOD_D, BLUE, BRICK, LEAF][style]
    shade = mix(col, OUT, 0.3)
    if style == 1:    # arched
        shape = f'M{sw},{H - sw} L{sw},{f(W / 2)} A{f(W / 2 - sw)},{f(W / 2 - sw)} 0 0 1 {W - sw},{f(W / 2)} L{W - sw},{H - sw} Z'
        body = [path(shape, col, OUT, sw)]
    else:
        body = [rect(sw, sw, W - 2 * sw, H - 2 * sw, 12, col, OUT, sw)]
    if style == 0:    # planks
        for k in range(1, 4):
            body.append(line(k * W / 4, 14, k * W / 4, H - 14, shade, 4))
        body += [rect(14, 50, W - 28, 14, 5, shade), rect(14, H - 64, W - 28, 14, 5, shade)]
    elif style == 1:
        body += [rect(24, 80, W - 48, 60, 8, shade), rect(24, 150, W - 48, 60, 8, shade)]
    elif style == 2:  # a round window in the door
        body += [circle(W / 2, 62, 30, GLASS, OUT, 4), rect(22, 120, W - 44, 86, 8, shade)]
    else:             # two panels and a glass strip
        body += [rect(22, 22, W - 44, 36, 8, GLASS, OUT, 3), rect(22, 74, W - 44, 64, 8, shade), rect(22, 150, W - 44, 64, 8, shade)]
    body += [circle(W - 26, H * 0.55, 8, SUN, OUT, 3)]
    return svg(W, H, body)


DESIGN_COLS = [PINK, SUN, '#FF8FB1', LEAF, BLUE]


def design_emblem(i, c, r):
    """the emblem of design i centred at (c, c), radius r: heart, star, flower, leaf wreath, sun."""
    if i == 0:
        d = (f'M{f(c)},{f(c + r * 0.85)} C{f(c - r * 1.4)},{f(c - r * 0.1)} {f(c - r * 0.6)},{f(c - r * 1.05)} {f(c)},{f(c - r * 0.4)} '
             f'C{f(c + r * 0.6)},{f(c - r * 1.05)} {f(c + r * 1.4)},{f(c - r * 0.1)} {f(c)},{f(c + r * 0.85)} Z')
        return [path(d, PINK, OUT, 4), ellipse(c - r * 0.4, c - r * 0.35, r * 0.18, r * 0.1, WHITE, op=0.6)]
    if i == 1:
        return [poly(star_points(c, c + r * 0.08, r, r * 0.45), SUN, OUT, 4), circle(c - r * 0.2, c - r * 0.2, r * 0.1, WHITE, op=0.8)]
    if i == 2:
        out = []
        for k in range(5):
            a = math.radians(k * 72 - 90)
            out.append(circle(c + r * 0.55 * math.cos(a), c + r * 0.55 * math.sin(a), r * 0.42, PINK, OUT, 3.5))
        return out + [circle(c, c, r * 0.35, SUN, OUT, 3.5)]
    if i == 3:
        out = [circle(c, c, r * 0.78, None, OUT, r * 0.34), circle(c, c, r * 0.78, None, LEAF, r * 0.22)]
        for k in range(8):
            a = math.radians(k * 45)
            out.append(ellipse(c + r * 0.78 * math.cos(a), c + r * 0.78 * math.sin(a), r * 0.2, r * 0.11, LEAF_D,
                               extra=f'transform="rotate({k * 45 + 45} {f(c + r * 0.78 * math.cos(a))} {f(c + r * 0.78 * math.sin(a))})"'))
        return out + [circle(c, c - r * 0.78, r * 0.16, BRICK, OUT, 2.5)]
    out = []
    for k in range(10):
        a = math.radians(k * 36)
        out.append(line(c + r * 0.55 * math.cos(a), c + r * 0.55 * math.sin(a), c + r * 0.95 * math.cos(a), c + r * 0.95 * math.sin(a), OUT, 10))
        out.append(line(c + r * 0.55 * math.cos(a), c + r * 0.55 * math.sin(a), c + r * 0.95 * math.cos(a), c + r * 0.95 * math.sin(a), SUN_D, 5))
    return out + [circle(c, c, r * 0.5, SUN, OUT, 4)]


def designs():
    # the icon and the door's emblem: one picture
    S = 80
    sheet(D, 'design', [(str(i), S, S, design_emblem(i, S / 2, S * 0.42)) for i in range(5)])
    # the overlays: a painted trim over the whole door, one per design, drawn in white (the emblem's
    # colour is the scene's), so that an overlay reads as belonging to its emblem
    W, H = DOOR[0] * 100, DOOR[1] * 100
    items = []
    for i in range(5):
        col = DESIGN_COLS[i]
        body = [rect(10, 10, W - 20, H - 20, 10, None, OUT, 12), rect(10, 10, W - 20, H - 20, 10, None, col, 6)]
        if i == 0:
            for k in range(4):
                body.append(circle(28 + k * 28, H - 30, 7, PINK, OUT, 2.5))
        elif i == 1:
            for x, y in ((28, 30), (W - 28, 30), (28, H - 30), (W - 28, H - 30)):
                body.append(poly(star_points(x, y, 13, 6), SUN, OUT, 2.5))
        elif i == 2:
            body.append(path(f'M20,{H - 20} Q{f(W / 2)},{f(H * 0.7)} {W - 20},{H - 40}', None, LEAF_D, 5))
            for x in (34, 70, 106):
                body.append(circle(x, H - 34 - (x - 34) * 0.15, 8, PINK, OUT, 2.5))
        elif i == 3:
            for k in range(6):
                body.append(ellipse(22, 40 + k * 30, 7, 12, LEAF, OUT, 2.5))
                body.append(ellipse(W - 22, 40 + k * 30, 7, 12, LEAF, OUT, 2.5))
        else:
            for k in range(5):
                body.append(rect(20 + k * 20, H - 40, 12, 22, 4, [SUN, BLUE, PINK, LEAF, VIOLET][k], OUT, 2.5))
        items.append((str(i), W, H, body))
    sheet(D, 'trim', items)


# ---- the cutting machine ------------------------------------------------------------------------

def blade(c, r, teeth=12, col=STEEL):
    pts = []
    for k in range(teeth * 2):
        a = math.radians(k * 180 / teeth)
        rr = r if k % 2 == 0 else r * 0.82
        pts.append((c[0] + rr * math.cos(a), c[1] + rr * math.sin(a)))
    return [poly(pts, col, OUT, 4), circle(c[0], c[1], r * 0.3, STEEL_D, OUT, 3)]


def cutter_icon():
    W, H = 180, 150
    sw = 5
    body = outlined([(S_rect(18, 28, 120, 56, 22), SUN), (S_rect(96, 70, 32, 66, 12), BLUE)], sw)
    body += [rect(30, 36, 70, 10, 5, WHITE, op=0.4), rect(18, 66, 120, 18, 9, SUN_D),
             rect(104, 100, 16, 26, 6, '#2A65C4')]
    write(D, 'cutter_icon', svg(W, H, body))
    write(D, 'cutter_blade', svg(90, 90, blade((45, 45), 40)))


def cutter_head():
    """seen from above: a round saw blade in a yellow guard; the blade points down (direction of cut)."""
    S = 250
    body = blade((S / 2, S / 2 + 30), 70)
    body += outlined([(S_rect(S / 2 - 60, 20, 120, 110, 40), SUN)], 5)
    body += [rect(S / 2 - 40, 32, 80, 16, 8, WHITE, op=0.4), circle(S / 2, 80, 16, BLUE, OUT, 4)]
    write(D, 'cutter_head', svg(S, S, body))
    # sparks and sawdust shown under the blade while it cuts
    body = []
    for k in range(7):
        a = math.radians(200 + k * 20)
        body.append(line(60 + 20 * math.cos(a), 30 + 20 * math.sin(a) + 40, 60 + 50 * math.cos(a), 30 + 50 * math.sin(a) + 40, SUN, 7))
    body += [circle(36, 50, 7, WOOD), circle(84, 48, 6, WOOD), circle(60, 62, 8, CREAM)]
    write(D, 'cut_sparks', svg(120, 80, body))


# ---- the fence, panels' icons, the garden -------------------------------------------------------

def fence_shape(W, H, gap=None):
    rail_y = H * 0.35
    pickets, rails = [], []
    n = int((W - 30) / 46)
    for i in range(n):
        x = 16 + i * 46
        if gap and gap[0] < x + 24 and x < gap[1]:
            continue
        pickets.append((S_poly([(x, H - 8), (x, 22), (x + 14, 6), (x + 28, 22), (x + 28, H - 8)], 4), CREAM))
    spans = [(8, W - 8)] if not gap else [(8, gap[0]), (gap[1], W - 8)]
    for a, b in spans:
        rails += [(S_rect(a, rail_y, b - a, 16, 6), CREAM), (S_rect(a, H * 0.7, b - a, 16, 6), CREAM)]
    body = outlined(rails, 3.5) + outlined(pickets, 3.5)
    for i in range(n):
        x = 16 + i * 46
        if gap and gap[0] < x + 24 and x < gap[1]:
            continue
        body.append(rect(x + 18, 24, 6, H - 36, 0, '#E8D7B6'))
    return body


def fence():
    W, H = 960, 130
    write(D, 'fence', svg(W, H, fence_shape(W, H, gap=(W / 2 - 90, W / 2 + 90))))
    write(D, 'fence_icon', svg(200, 130, fence_shape(200, 130)))


def kinds():
    """the window kinds: the round one, the pair, the wide one."""
    sw = 5
    S = 140
    body0 = [rect(sw, sw, S - 2 * sw, S - 2 * sw, 26, CREAM, OUT, sw), circle(S / 2, S / 2, 40, GLASS, OUT, 5),
             line(S / 2, 30, S / 2, S - 30, OUT, 5), line(30, S / 2, S - 30, S / 2, OUT, 5)]
    body1 = [rect(sw, sw, S - 2 * sw, S - 2 * sw, 26, CREAM, OUT, sw),
             rect(22, 42, 40, 56, 6, GLASS, OUT, 5), rect(S - 62, 42, 40, 56, 6, GLASS, OUT, 5)]
    body2 = [rect(sw, sw, S - 2 * sw, S - 2 * sw, 26, CREAM, OUT, sw), rect(22, 38, S - 44, 64, 8, GLASS, OUT, 5),
             line(S / 2, 38, S / 2, 102, OUT, 5)]
    sheet(D, 'kind', [('0', S, S, body0), ('1', S, S, body1), ('2', S, S, body2)])


def exterior_bg():
    W, H = 1920, 1080
    defs = lingrad('sky', [('0%', SKY), ('70%', '#D4EEFC')]) + lingrad('grass', [('0%', '#86CF79'), ('100%', '#6FBF63')])
    body = [rect(0, 0, W, H, 0, 'url(#sky)'),
            circle(1660, 160, 120, '#D2EFFE'), circle(1660, 160, 80, SUN),
            ellipse(1634, 132, 30, 18, '#FFE98A', extra='transform="rotate(-35 1634 132)"')]
    for cx, cy, s in ((300, 170, 80), (820, 110, 60), (1250, 210, 70)):
        body += cloud_shape(cx, cy, s)
    body += [path('M0,640 C220,560 440,545 660,585 S980,640 1200,575 S1640,525 1920,600 L1920,1080 L0,1080 Z', '#B9E3A9'),
             path('M0,720 C300,655 600,655 960,700 S1620,675 1920,710 L1920,1080 L0,1080 Z', '#A2D78F'),
             path('M0,770 C480,730 1440,730 1920,770 L1920,1080 L0,1080 Z', 'url(#grass)')]
    # two round trees on the hills
    for tx, ty, s in ((170, 700, 70), (1760, 690, 60)):
        body += outlined([(S_rect(tx - s * 0.18, ty - s * 1.7, s * 0.36, s * 1.7, 6), WOOD_D),
                          (S_circle(tx, ty - s * 2.3, s), LEAF), (S_circle(tx - s * 0.7, ty - s * 1.75, s * 0.7), LEAF),
                          (S_circle(tx + s * 0.7, ty - s * 1.75, s * 0.7), LEAF)], 5)
        body += [ellipse(tx - s * 0.35, ty - s * 2.75, s * 0.3, s * 0.16, WHITE, op=0.3)]
    write(D, 'exterior_bg', svg(W, H, body, defs))
    # the front of the garden: a sandy path, flowers and bushes (seen when the scene is wide)
    body = [ellipse(960, 872, 640, 76, '#C7B37F'), ellipse(960, 866, 610, 62, '#E0C995'), ellipse(860, 850, 300, 16, '#EBD7A9')]
    for bx, by in ((110, 1000), (1810, 1010)):
        body += outlined([(S_circle(bx - 50, by - 20, 50), '#5DB85A'), (S_circle(bx + 20, by - 40, 60), '#5DB85A'),
                          (S_circle(bx + 80, by - 10, 45), '#5DB85A')], 4)
        for k, (fx, fy) in enumerate(((bx - 40, by - 40), (bx + 30, by - 60), (bx + 80, by - 20))):
            body += [circle(fx, fy, 9, [PINK, SUN, PINK][k], OUT, 2.5), circle(fx, fy, 3.5, SUN_D)]
    write(D, 'exterior_front', svg(W, H, body))


def bush():
    W, H = 170, 110
    body = outlined([(S_circle(50, 62, 44), '#5DB85A'), (S_circle(105, 52, 50), '#5DB85A'), (S_rect(10, 60, 150, 44, 20), '#5DB85A')], 4)
    body += [ellipse(96, 28, 18, 9, '#72C76E'), circle(60, 50, 8, PINK, OUT, 2.5), circle(120, 66, 8, SUN, OUT, 2.5)]
    write(D, 'ext_bush', svg(W, H, body))


def stone_slab():
    """the stone foundation the house stands on, 7.4 x 0.45 units"""
    W, H, sw = 740, 45, 4
    stone, stone_d, joint = '#CFC6B8', '#A99E8E', '#8E8373'
    body = [rect(sw, sw, W - 2 * sw, H - 2 * sw, 8, stone, OUT, sw),
            rect(sw + 2, H * 0.62, W - 2 * sw - 4, H * 0.38 - sw - 2, 5, stone_d),
            rect(sw + 12, sw + 4, W - 2 * sw - 24, 5, 2.5, WHITE, op=0.4)]
    for i in range(1, 12):
        x = W * i / 12
        body.append(line(x, sw + 2, x, H - sw - 2, joint, 3))
    body.append(rect(sw, sw, W - 2 * sw, H - 2 * sw, 8, None, OUT, sw))
    write(D, 'ext_base', svg(W, H, body))


def swatch_tray():
    """a cream board in a wooden rim: the wall and roof swatches stand out on it, the wooden one too"""
    W, H = 300, 860
    sw = 6
    body = [rect(sw / 2, sw / 2, W - sw, H - sw, 30, WOOD_D, OUT, sw),
            rect(20, 20, W - 40, H - 40, 20, CREAM, OUT, 4),
            rect(32, 30, W - 64, 10, 5, WHITE, op=0.7),
            rect(24, H - 44, W - 48, 16, 8, '#F0DDB8')]
    for x, y in ((12, 12), (W - 12, 12), (12, H - 12), (W - 12, H - 12)):
        body.append(circle(x, y, 5, STEEL, OUT, 2.5))
    write(D, 'swatch_tray', svg(W, H, body))


def arrow_button(name, up):
    S = 120
    c = S / 2
    sw = 4
    r = c - sw
    body = [circle(c, c, r, '#2A65C4'), circle(c, c - 3, r * 0.92, BLUE),
            ellipse(c - r * 0.3, c - r * 0.5, r * 0.3, r * 0.15, WHITE, op=0.35), circle(c, c, r, None, OUT, sw)]
    k = 1 if up else -1
    pts = [(c, c - 30 * k), (c + 30, c + 6 * k), (c + 12, c + 6 * k), (c + 12, c + 28 * k), (c - 12, c + 28 * k),
           (c - 12, c + 6 * k), (c - 30, c + 6 * k)]
    body += [poly(pts, CREAM, OUT, 4)]
    write(D, name, svg(S, S, body))


def build():
    """returns the house frame's size (px)."""
    walls(); roofs(); roof_backs()
    frame = house_frame()
    outlines(); holes()
    for i in range(3):
        write(D, f'window_square_{i}', window_square(i))
        write(D, f'window_wide_{i}', window_wide(i))
        write(D, f'window_round_{i}', window_round(i))
    for i in range(4):
        write(D, f'door_{i}', door(i))
    designs()
    cutter_icon(); cutter_head()
    fence(); kinds(); exterior_bg(); bush(); stone_slab(); swatch_tray()
    arrow_button('button_up', True); arrow_button('button_down', False)
    return {'house frame px': frame}
