"""The house interior: the room (wall, window, floor, a plant), six pieces of furniture, each as a sheet
of six designs (a pattern as well as a colour) plus its pale empty ghost, and the round buttons that
open the design panels. 100 px = 1 unit.

Writes interior/sprites; run by tools/art/build.py.
"""
import math
import os

from svglib import *
from common import cloud_shape
from exterior import sheet

D = 'interior/sprites'
SW = 6                      # the outline, about 3% of a piece's size
GHOST = '#EFE6D6'
GLASS = '#BFE8FF'

# (pattern, colour, accent): every design can be told apart without its colour.
DESIGNS = [
    ('stripes', PINK, CREAM),
    ('dots', BLUE, CREAM),
    ('checks', SUN, WOOD_D),
    ('stars', VIOLET, SUN),
    ('zigzag', LEAF, CREAM),
    ('hearts', BRICK, PINK),
]

# Piece sizes in px; the scene sizes their images to match (HouseInterior.scene.json).
SIZES = {'sofa': (500, 250), 'armchair': (250, 240), 'lamp': (140, 360), 'picture': (230, 180),
         'rug': (560, 150), 'curtains': (400, 360)}


def shade(c, t=0.22):
    return mix(c, OUT, t)


# ---- patterns inside a region ------------------------------------------------------------------
# A region is a box (x, y, w, h) and a test inside(px, py); pattern marks are kept whole inside it.

def heart(cx, cy, r, fill):
    d = (f'M {f(cx)} {f(cy + r * 0.9)} C {f(cx - r * 1.6)} {f(cy - r * 0.1)} {f(cx - r * 0.8)} {f(cy - r * 1.2)} '
         f'{f(cx)} {f(cy - r * 0.45)} C {f(cx + r * 0.8)} {f(cy - r * 1.2)} {f(cx + r * 1.6)} {f(cy - r * 0.1)} '
         f'{f(cx)} {f(cy + r * 0.9)} Z')
    return path(d, fill)


def inside_all(inside, pts):
    return all(inside(x, y) for x, y in pts)


def scatter(box, inside, step, r, wide, mark):
    """Marks of radius r on a staggered grid, each kept whole inside the region (wide: its width
    against its height)."""
    x, y, w, h = box
    out = []
    for j in range(int(h / step) + 2):
        for i in range(int(w / step) + 2):
            cx = x + step * 0.5 + i * step + (step * 0.5 if j % 2 else 0)
            cy = y + step * 0.5 + j * step
            if inside_all(inside, [(cx - r * wide, cy), (cx + r * wide, cy), (cx, cy - r), (cx, cy + r)]):
                out.append(mark(cx, cy, r))
    return out


def pattern(kind, box, inside, accent, k=1.0):
    x, y, w, h = box
    out = []
    if kind == 'stripes':
        step = 34 * k
        sx = x + step * 0.5
        while sx < x + w:
            ys = [y + i for i in range(0, int(h) + 1, 2) if inside(sx, y + i) and inside(sx + step * 0.45, y + i)]
            if len(ys) > 4:
                out.append(rect(sx, ys[0], step * 0.45, ys[-1] - ys[0], 4 * k, accent))
            sx += step
    elif kind == 'dots':
        out += scatter(box, inside, 32 * k, 8 * k, 1.0, lambda cx, cy, r: circle(cx, cy, r, accent))
    elif kind == 'checks':
        step = 30 * k
        for j in range(int(h / step) + 1):
            for i in range(int(w / step) + 1):
                if (i + j) % 2:
                    continue
                cx, cy = x + i * step, y + j * step
                if inside_all(inside, [(cx, cy), (cx + step, cy), (cx, cy + step), (cx + step, cy + step)]):
                    out.append(rect(cx, cy, step, step, 0, accent, op=0.75))
    elif kind == 'stars':
        out += scatter(box, inside, 36 * k, 11 * k, 1.0, lambda cx, cy, r: poly(star_points(cx, cy, r, r * 0.45), accent))
    elif kind == 'zigzag':
        step, amp = 40 * k, 9 * k
        cy = y + step * 0.5
        while cy < y + h:
            pts, seg = [], []
            px = x
            n = 0
            while px <= x + w:
                py = cy + (amp if n % 2 else -amp)
                if inside(px, py):
                    seg.append((px, py))
                elif len(seg) > 1:
                    pts.append(seg)
                    seg = []
                else:
                    seg = []
                px += 16 * k
                n += 1
            if len(seg) > 1:
                pts.append(seg)
            for s in pts:
                out.append(pline(s, accent, 8 * k))
            cy += step
    elif kind == 'hearts':
        out += scatter(box, inside, 36 * k, 9 * k, 1.3, lambda cx, cy, r: heart(cx, cy, r, accent))
    return out


def in_rrect(x, y, w, h, m):
    return lambda px, py: x + m <= px <= x + w - m and y + m <= py <= y + h - m


def in_ellipse(cx, cy, rx, ry):
    return lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0


def in_poly(pts, m=0):
    def test(px, py):
        c = False
        n = len(pts)
        for i in range(n):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
            if (y1 > py) != (y2 > py) and px < (x2 - x1) * (py - y1) / (y2 - y1) + x1:
                c = not c
        if not c or m == 0:
            return c
        # keep m px from every edge
        for i in range(n):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % n]
            dx, dy = x2 - x1, y2 - y1
            L = math.hypot(dx, dy) or 1
            t = max(0, min(1, ((px - x1) * dx + (py - y1) * dy) / (L * L)))
            if math.hypot(px - (x1 + t * dx), py - (y1 + t * dy)) < m:
                return False
        return True
    return test


# A patterned shape: its fill, its pattern, one highlight, its outline (or, for the ghost, a pale
# fill and a soft outline).
def cushion(x, y, w, h, rx, d, ghost=False):
    if ghost:
        return [rect(x, y, w, h, rx, GHOST), rect(x, y, w, h, rx, None, OUT, 4, op=0.45)]
    kind, col, acc = d
    body = [rect(x, y, w, h, rx, col)]
    body += pattern(kind, (x, y, w, h), in_rrect(x, y, w, h, max(6, rx * 0.4)), acc)
    body += [rect(x + rx * 0.6, y + h - 12, w - rx * 1.2, 8, 4, OUT, op=0.12),
             rect(x + rx * 0.6, y + 6, (w - rx * 1.2) * 0.5, 6, 3, WHITE, op=0.35),
             rect(x, y, w, h, rx, None, OUT, SW)]
    return body


def polygon_piece(pts, box, d, ghost=False, m=8):
    if ghost:
        return [poly(pts, GHOST), poly(pts, None, OUT, 4, op=0.45)]
    kind, col, acc = d
    return [poly(pts, col)] + pattern(kind, box, in_poly(pts, m), acc) + [poly(pts, None, OUT, SW)]


def legs(xs, y, h, ghost):
    out = []
    for x in xs:
        if ghost:
            out.append(rect(x, y, 22, h, 6, GHOST))
            out.append(rect(x, y, 22, h, 6, None, OUT, 4, op=0.45))
        else:
            out.append(rect(x, y, 22, h, 6, WOOD_D, OUT, SW))
    return out


# ---- the pieces --------------------------------------------------------------------------------

def sofa(d, ghost=False):
    w, h = SIZES['sofa']
    body = legs([50, w - 72], h - 40, 34, ghost)
    body += cushion(40, 14, w - 80, 130, 34, d, ghost)                       # the back
    body += cushion(60, 130, (w - 120) / 2, 78, 22, d, ghost)               # two seat cushions
    body += cushion(60 + (w - 120) / 2, 130, (w - 120) / 2, 78, 22, d, ghost)
    arm = d if ghost else (d[0], shade(d[1], 0.12), d[2])
    body += cushion(6, 84, 78, 140, 34, arm, ghost)                           # the arms
    body += cushion(w - 84, 84, 78, 140, 34, arm, ghost)
    return body


def armchair(d, ghost=False):
    w, h = SIZES['armchair']
    body = legs([40, w - 62], h - 40, 34, ghost)
    body += cushion(34, 10, w - 68, 130, 30, d, ghost)
    body += cushion(48, 124, w - 96, 80, 22, d, ghost)
    arm = d if ghost else (d[0], shade(d[1], 0.12), d[2])
    body += cushion(6, 80, 62, 140, 28, arm, ghost)
    body += cushion(w - 68, 80, 62, 140, 28, arm, ghost)
    return body


def lamp(d, ghost=False):
    w, h = SIZES['lamp']
    cx = w / 2
    shade_pts = [(cx - 42, 12), (cx + 42, 12), (cx + 64, 140), (cx - 64, 140)]
    if ghost:
        body = [rect(cx - 7, 140, 14, 190, 6, GHOST),
                rect(cx - 7, 140, 14, 190, 6, None, OUT, 4, op=0.45),
                ellipse(cx, h - 26, 52, 18, GHOST),
                ellipse(cx, h - 26, 52, 18, None, OUT, 4, op=0.45)]
        return body + polygon_piece(shade_pts, None, d, True)
    kind, col, acc = d
    body = [circle(cx, 150, 46, SUN, op=0.25),                                # the warm glow below the shade
            rect(cx - 7, 136, 14, 196, 6, WOOD_D, OUT, SW),
            ellipse(cx, h - 26, 52, 18, shade(col, 0.15), OUT, SW),
            ellipse(cx - 14, h - 32, 18, 5, WHITE, op=0.35)]
    body += polygon_piece(shade_pts, (cx - 64, 12, 128, 128), d, m=10)
    body += [rect(cx - 40, 120, 80, 8, 4, OUT, op=0.12)]
    return body


def motif(i, cx, cy, s):
    """The picture's subject, one per design: a sun, a flower, a boat, a moon, a tree, a house."""
    if i == 0:
        rays = [line(cx + math.cos(a) * s * 0.55, cy + math.sin(a) * s * 0.55, cx + math.cos(a) * s * 0.8,
                     cy + math.sin(a) * s * 0.8, OUT, 5) for a in [k * math.pi / 4 for k in range(8)]]
        return rays + [circle(cx, cy, s * 0.42, SUN, OUT, 5)]
    if i == 1:
        petals = [circle(cx + math.cos(a) * s * 0.3, cy - s * 0.1 + math.sin(a) * s * 0.3, s * 0.2, PINK, OUT, 4)
                  for a in [k * math.pi * 2 / 5 for k in range(5)]]
        return [line(cx, cy + s * 0.1, cx, cy + s * 0.7, LEAF, 7)] + petals + [circle(cx, cy - s * 0.1, s * 0.16, SUN, OUT, 4)]
    if i == 2:
        hull = [(cx - s * 0.7, cy + s * 0.25), (cx + s * 0.7, cy + s * 0.25), (cx + s * 0.45, cy + s * 0.6),
                (cx - s * 0.45, cy + s * 0.6)]
        sail = [(cx + s * 0.05, cy - s * 0.7), (cx + s * 0.05, cy + s * 0.15), (cx + s * 0.6, cy + s * 0.15)]
        return [poly(hull, BRICK, OUT, 5), poly(sail, CREAM, OUT, 5), line(cx, cy - s * 0.7, cx, cy + s * 0.25, OUT, 5)]
    if i == 3:
        return [circle(cx, cy, s * 0.5, SUN, OUT, 5), circle(cx + s * 0.25, cy - s * 0.12, s * 0.42, VIOLET)]
    if i == 4:
        return [rect(cx - s * 0.1, cy + s * 0.1, s * 0.2, s * 0.6, 4, WOOD_D, OUT, 4),
                circle(cx, cy - s * 0.2, s * 0.5, LEAF, OUT, 5)]
    roof = [(cx - s * 0.65, cy - s * 0.05), (cx, cy - s * 0.6), (cx + s * 0.65, cy - s * 0.05)]
    return [rect(cx - s * 0.5, cy - s * 0.1, s, s * 0.75, 6, CREAM, OUT, 5), poly(roof, ROOF, OUT, 5),
            rect(cx - s * 0.12, cy + s * 0.25, s * 0.24, s * 0.4, 4, WOOD_D, OUT, 4)]


def picture(d, i=0, ghost=False):
    w, h = SIZES['picture']
    if ghost:
        return [rect(8, 8, w - 16, h - 16, 14, GHOST), rect(8, 8, w - 16, h - 16, 14, None, OUT, 4, op=0.45)]
    kind, col, acc = d
    body = [line(w / 2, 0, w / 2 - 40, 18, OUT, 4), line(w / 2, 0, w / 2 + 40, 18, OUT, 4)]
    body += [rect(8, 14, w - 16, h - 22, 16, acc if acc != CREAM else WOOD, OUT, SW)]   # the frame
    ix, iy, iw, ih = 30, 36, w - 60, h - 66
    body += [rect(ix, iy, iw, ih, 8, col)]
    body += pattern(kind, (ix, iy, iw, ih), in_rrect(ix, iy, iw, ih, 6), mix(col, WHITE, 0.45), 0.8)
    body += [rect(ix + iw * 0.2, iy + ih * 0.15, iw * 0.6, ih * 0.7, 30, CREAM, op=0.85)]
    body += motif(i, w / 2, iy + ih / 2, ih * 0.42)
    body += [rect(ix, iy, iw, ih, 8, None, OUT, 4)]
    return body


def rug(d, ghost=False):
    w, h = SIZES['rug']
    cx, cy, rx, ry = w / 2, h / 2, w / 2 - 6, h / 2 - 6
    if ghost:
        return [ellipse(cx, cy, rx, ry, GHOST), ellipse(cx, cy, rx, ry, None, OUT, 4, op=0.45)]
    kind, col, acc = d
    body = [ellipse(cx, cy + 6, rx, ry, OUT, op=0.15), ellipse(cx, cy, rx, ry, shade(col, 0.1))]
    body += [ellipse(cx, cy, rx * 0.88, ry * 0.78, col)]
    body += pattern(kind, (cx - rx, cy - ry, 2 * rx, 2 * ry), in_ellipse(cx, cy, rx * 0.8, ry * 0.66), acc, 0.8)
    body += [ellipse(cx, cy, rx * 0.88, ry * 0.78, None, acc, 5), ellipse(cx, cy, rx, ry, None, OUT, SW)]
    return body


def curtains(d, ghost=False):
    w, h = SIZES['curtains']
    left = [(22, 28), (168, 28), (140, 140), (112, 210), (150, 336), (22, 344)]
    right = [(w - x, y) for x, y in left]
    body = []
    for pts in (left, right):
        xs = [p[0] for p in pts]
        box = (min(xs), 28, max(xs) - min(xs), 320)
        body += polygon_piece(pts, box, d, ghost, m=10)
    if not ghost:
        for x in (120, w - 120):   # the tie-backs
            body.append(rect(x - 30, 198, 60, 22, 10, d[2] if d[2] != CREAM else WOOD, OUT, 5))
        body.append(rect(6, 14, w - 12, 18, 9, WOOD_D, OUT, 5))
        body += [circle(12, 23, 14, WOOD, OUT, 5), circle(w - 12, 23, 14, WOOD, OUT, 5)]
    else:
        body.append(rect(6, 14, w - 12, 18, 9, None, OUT, 4, op=0.45))
    return body


PIECES = {'sofa': sofa, 'armchair': armchair, 'lamp': lamp, 'rug': rug, 'curtains': curtains}


def pieces():
    for name, (w, h) in SIZES.items():
        items = []
        for i, d in enumerate(DESIGNS):
            body = picture(d, i) if name == 'picture' else PIECES[name](d)
            items.append((str(i), w, h, body))
        sheet(D, name, items)
        ghost = picture(None, 0, True) if name == 'picture' else PIECES[name](None, True)
        write(D, name + '_empty', svg(w, h, ghost))


# ---- the room ----------------------------------------------------------------------------------

def room():
    W, H = 1778, 1000
    floor_y = 680
    body = [rect(0, 0, W, floor_y, 0, CREAM)]
    for x in range(0, W, 90):   # wallpaper: soft stripes with little dots
        body.append(rect(x + 30, 0, 30, floor_y, 0, '#F8E7C6'))
        for y in range(40, floor_y - 20, 90):
            body.append(circle(x + 75, y + (45 if (x // 90) % 2 else 0), 5, PINK, op=0.35))
    # The window behind the curtains (room centre x = 889, scene (-1.2, 2.05)).
    wx, wy, ww, wh = 769 - 130, 295 - 110, 260, 220
    body += [rect(wx - 14, wy - 14, ww + 28, wh + 28, 18, WOOD, OUT, SW), rect(wx, wy, ww, wh, 8, SKY)]
    body += cloud_shape(wx + 90, wy + 80, 45)
    body += [circle(wx + 200, wy + 60, 26, SUN), rect(wx, wy + wh - 50, ww, 50, 0, GRASS),
             rect(wx + ww / 2 - 6, wy, 12, wh, 4, WOOD, OUT, 4), rect(wx, wy + wh / 2 - 6, ww, 12, 4, WOOD, OUT, 4),
             rect(wx, wy, ww, wh, 8, None, OUT, 5), rect(wx - 26, wy + wh + 8, ww + 52, 22, 8, WOOD_D, OUT, 5)]
    # The floor: boards and a skirting board.
    body += [rect(0, floor_y, W, H - floor_y, 0, WOOD)]
    for i, y in enumerate(range(floor_y + 50, H, 64)):
        body.append(rect(0, y, W, 5, 0, WOOD_D, op=0.6))
        for x in range((i % 2) * 130, W, 260):
            body.append(rect(x, y - 59 if y > floor_y + 50 else floor_y, 5, 59 if y > floor_y + 50 else 50, 0,
                             WOOD_D, op=0.5))
    body += [rect(0, floor_y - 16, W, 26, 0, WOOD_D), rect(0, floor_y - 16, W, 26, 0, None, OUT, 4),
             rect(0, floor_y + 10, W, 10, 0, OUT, op=0.12)]
    # A plant in the right-hand corner, for when the panels have gone.
    px, py = 1600, 880
    for a, r in ((-40, 70), (-10, 86), (25, 78), (55, 60)):
        ex, ey = px + math.sin(math.radians(a)) * r * 0.8, py - 110 - math.cos(math.radians(a)) * r * 0.8
        body.append(ellipse(ex, ey, 26, 58, LEAF, OUT, 5, extra=f'transform="rotate({a} {f(ex)} {f(ey)})"'))
    body += [poly([(px - 60, py - 100), (px + 60, py - 100), (px + 44, py + 10), (px - 44, py + 10)], BRICK, OUT, SW),
             rect(px - 66, py - 112, 132, 24, 10, shade(BRICK, 0.1), OUT, 5)]
    # A shelf behind the panel buttons, so that they sit on something.
    write(D, 'room_bg', svg(W, H, body))


def panel_button():
    """The round cream plate under each panel button's picture of its piece."""
    S = 130
    c = S / 2
    body = [circle(c, c + 4, c - 6, OUT, op=0.18), circle(c, c, c - 6, WOOD_D), circle(c, c - 3, c - 14, CREAM),
            ellipse(c - 22, c - 30, 22, 10, WHITE, op=0.6, extra=f'transform="rotate(-30 {f(c - 22)} {f(c - 30)})"'),
            circle(c, c, c - 6, None, OUT, SW)]
    write(D, 'interior_plate', svg(S, S, body))


def build():
    pieces()
    room()
    panel_button()
