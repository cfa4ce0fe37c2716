"""House-frame parts: geometry in world units (y up), drawn as wooden boards. Writes frame/sprites;
run by tools/art/build.py, whose -v prints the layout that frame/sprites/LAYOUT.md lists."""
import math, json
from svglib import *

D = 'frame/sprites'
SW = 4.0          # outline width in px
PAD = 5           # px around the geometry so the union outline (SW outside the shape) fits
GRAIN = 3.0


def add(a, b): return (a[0] + b[0], a[1] + b[1])
def sub(a, b): return (a[0] - b[0], a[1] - b[1])
def mul(a, k): return (a[0] * k, a[1] * k)
def norm(a):
    l = math.hypot(*a)
    return (a[0] / l, a[1] / l)


def intersect(p, d, q, e):
    """intersection of lines p + s d and q + t e"""
    den = d[0] * e[1] - d[1] * e[0]
    s = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / den
    return add(p, mul(d, s))


class Board:
    """a straight board. o: a point on the top long edge, u: along the board, n: across it towards the
    shaded side, t: thickness. ends: two lines (point, direction) that cut the board."""

    def __init__(self, o, u, t, end0, end1, shade_side=1, knot=None):
        self.o, self.u, self.t = o, norm(u), t
        self.n = (self.u[1], -self.u[0]) if shade_side > 0 else (-self.u[1], self.u[0])
        # make n point from the top edge into the board
        self.end0, self.end1 = end0, end1
        self.knot = knot

    def band(self, v1, v2, trim=0.0):
        pts = []
        for v, e in ((v1, self.end0), (v1, self.end1), (v2, self.end1), (v2, self.end0)):
            p = add(self.o, mul(self.n, v))
            pts.append(intersect(p, self.u, e[0], e[1]))
        if trim:
            a, b, c, d = pts
            pts = [add(a, mul(self.u, trim)), add(b, mul(self.u, -trim)), add(c, mul(self.u, -trim)), add(d, mul(self.u, trim))]
        return pts

    def poly(self):
        return self.band(0, self.t)

    def span(self, v):
        p = add(self.o, mul(self.n, v))
        a = intersect(p, self.u, self.end0[0], self.end0[1])
        b = intersect(p, self.u, self.end1[0], self.end1[1])
        sa = (a[0] - self.o[0]) * self.u[0] + (a[1] - self.o[1]) * self.u[1]
        sb = (b[0] - self.o[0]) * self.u[0] + (b[1] - self.o[1]) * self.u[1]
        return min(sa, sb), max(sa, sb)

    def at(self, s, v):
        return add(add(self.o, mul(self.u, s)), mul(self.n, v))


def hboard(x0, x1, y0, y1, knot=None):
    """axis-aligned horizontal board (y0 < y1), shade on the bottom."""
    return Board((x0, y1), (1, 0), y1 - y0, ((x0, 0), (0, 1)), ((x1, 0), (0, 1)), knot=knot)


def vboard(x0, x1, y0, y1, knot=None):
    """axis-aligned vertical board, shade on the right."""
    return Board((x0, y0), (0, 1), x1 - x0, ((0, y0), (1, 0)), ((0, y1), (1, 0)), shade_side=1, knot=knot)


class Part:
    def __init__(self, name):
        self.name = name
        self.boards = []      # Board objects
        self.extra = []       # (kind, data) extra shapes in world coords: ('poly', pts, fill)
        self.pts = []

    def bbox(self):
        pts = []
        for b in self.boards:
            pts += b.poly()
        pts += self.pts
        xs = [p[0] for p in pts]; ys = [p[1] for p in pts]
        return min(xs), min(ys), max(xs), max(ys)


def to_px(part):
    x0, y0, x1, y1 = part.bbox()
    x0 = math.floor(x0 * 100 + 1e-6) / 100; y0 = math.floor(y0 * 100 + 1e-6) / 100
    x1 = math.ceil(x1 * 100 - 1e-6) / 100; y1 = math.ceil(y1 * 100 - 1e-6) / 100
    W = round((x1 - x0) * 100) + 2 * PAD
    H = round((y1 - y0) * 100) + 2 * PAD

    def T(p):
        return ((p[0] - x0) * 100 + PAD, (y1 - p[1]) * 100 + PAD)
    return (x0, y0, x1, y1), W, H, T


def wavy(b, v, s0, s1, amp, phase, T):
    pts = []
    n = max(4, int((s1 - s0) / 0.08))
    for i in range(n + 1):
        s = s0 + (s1 - s0) * i / n
        pts.append(T(b.at(s, v + amp * math.sin(phase + s * 5.5))))
    return pts


def board_detail(b, T, seed):
    out = []
    t = b.t
    # shade band along the far edge
    out.append(poly([T(p) for p in b.band(t * 0.74, t)], WOOD_D))
    if t < 0.16:
        return out
    # highlight band near the top edge
    out.append(poly([T(p) for p in b.band(t * 0.1, t * 0.22, trim=0.06)], WHITE, op=0.3))
    # grain
    s0, s1 = b.span(t * 0.45)
    L = s1 - s0
    rnd = (seed * 9301 + 49297) % 233280 / 233280.0
    lines = [(0.38, 0.08, 0.55), (0.58, 0.35, 0.92)] if L > 1.2 else [(0.45, 0.12, 0.88)]
    for k, (fv, fa, fb) in enumerate(lines):
        a, c = s0 + L * fa, s0 + L * fb
        out.append(pline(wavy(b, t * fv, a, c, t * 0.05, seed + k * 2.1, T), WOOD_D, GRAIN, op=0.85))
    if L > 0.4 and t >= 0.3:
        # a knot ring
        ks = s0 + L * (0.62 + 0.2 * rnd) if L > 1.2 else s0 + L * 0.25
        c = T(b.at(ks, t * 0.42))
        ang = math.degrees(math.atan2(-b.u[1], b.u[0]))
        out.append(ellipse(c[0], c[1], t * 100 * 0.2, t * 100 * 0.1, None, WOOD_D, GRAIN,
                           extra=f'transform="rotate({f(ang)} {f(c[0])} {f(c[1])})"'))
    return out


def render_part(part, extra_fills=None):
    bb, W, H, T = to_px(part)
    body = []
    polys = [[T(p) for p in b.poly()] for b in part.boards]
    xpolys = [[T(p) for p in data] for kind, data, fill in part.extra]
    # one outline around the union of all pieces, then each piece in order: fill, detail, fine outline
    body += [poly(pp, OUT, OUT, 2 * SW) for pp in polys + xpolys]
    for i, (b, pp) in enumerate(zip(part.boards, polys)):
        body.append(poly(pp, WOOD))
        body += board_detail(b, T, sum(map(ord, part.name)) % 97 + i * 13)
        body.append(poly(pp, None, OUT, SW * 0.6))
    for (kind, data, fill), pp in zip(part.extra, xpolys):
        body.append(poly(pp, fill))
        body.append(pline(pp[1:] + pp[:1], OUT, SW * 0.6))   # all edges but the first (its base)
    if extra_fills:
        body += extra_fills(T)
    write(D, part.name, svg(W, H, body))
    return bb, W, H


# ---------------------------------------------------------------- geometry (y up, ground at 0)
TAN = math.tan(math.radians(33))
DEPTH = 0.36 / math.cos(math.radians(33))
Y_SILL0, Y_SILL1 = 0.6, 1.05
Y_PLATE0, Y_PLATE1 = 3.2, 3.55


def rafter_bottom(x):
    return Y_PLATE1 + TAN * (x + 3.2)


EAVE = -3.65


def make_parts():
    parts = {}
    # sill
    p = Part('part_beam_bottom'); p.boards = [hboard(-3.2, 3.2, Y_SILL0, Y_SILL1)]; parts[p.name] = p
    # top plate with angled ends
    p = Part('part_beam_top')
    p.boards = [Board((-3.5, Y_PLATE1), (1, 0), Y_PLATE1 - Y_PLATE0,
                      ((-3.2, Y_PLATE0), (-0.3, 0.35)), ((3.2, Y_PLATE0), (0.3, 0.35)))]
    parts[p.name] = p
    # corner posts with a knee brace
    for side, name in ((-1, 'part_post_left'), (1, 'part_post_right')):
        p = Part(name)
        xo, xi = 3.2 * side, 2.7 * side
        post = vboard(min(xo, xi), max(xo, xi), Y_SILL1, Y_PLATE0)
        # brace: centre line through (xi, 2.75) going inwards and up at 45 degrees, 0.14 thick
        u = (-side / math.sqrt(2), 1 / math.sqrt(2))
        up = (-u[1], u[0]) if side < 0 else (u[1], -u[0])   # normal pointing to the upper edge
        o = (xi + up[0] * 0.07, 2.75 + up[1] * 0.07)
        brace = Board(o, u, 0.14, ((xi + side * 0.1, 0), (0, 1)), ((0, Y_PLATE0), (1, 0)), shade_side=-side)
        p.boards = [brace, post]
        parts[name] = p
    # middle posts
    for side, name in ((-1, 'part_post_mid_left'), (1, 'part_post_mid_right')):
        p = Part(name)
        p.boards = [vboard(side * 0.95 - 0.2, side * 0.95 + 0.2, Y_SILL1, Y_PLATE0)]
        parts[name] = p
    # door frame: two jambs and a lintel
    p = Part('part_door_frame')
    p.boards = [vboard(-0.6, -0.4, Y_SILL1, 2.83), vboard(0.4, 0.6, Y_SILL1, 2.83), hboard(-0.65, 0.65, 2.83, 3.05)]
    parts[p.name] = p
    # square window with a cross and a sill ledge
    cx, cy = -1.925, 2.2
    p = Part('part_window_left')
    k, t = 0.5, 0.14
    p.boards = [vboard(cx - 0.05, cx + 0.05, cy - k + 0.06, cy + k - t), hboard(cx - k + t, cx + k - t, cy - 0.05, cy + 0.05),
                vboard(cx - k, cx - k + t, cy - k, cy + k), vboard(cx + k - t, cx + k, cy - k, cy + k),
                hboard(cx - k, cx + k, cy + k - t, cy + k),
                hboard(cx - 0.6, cx + 0.6, cy - k - 0.1, cy - k + 0.06)]
    parts[p.name] = p
    # round window
    p = Part('part_window_right')
    cx = 1.925
    p.cx, p.cy, p.R, p.ring = cx, cy, 0.5, 0.15
    p.boards = [vboard(cx - 0.05, cx + 0.05, cy - 0.4, cy + 0.4), hboard(cx - 0.4, cx + 0.4, cy - 0.05, cy + 0.05)]
    p.pts = [(cx - 0.5, cy - 0.5), (cx + 0.5, cy + 0.5)]
    parts[p.name] = p
    # king post: pointed top tucked under the rafters
    p = Part('part_king_post')
    shoulder = rafter_bottom(-0.2) + 0.04
    apex = rafter_bottom(0) + 0.04
    p.boards = [vboard(-0.2, 0.2, Y_PLATE1, shoulder)]
    p.extra = [('poly', [(-0.2, shoulder - 0.03), (0.2, shoulder - 0.03), (0, apex)], WOOD)]
    p.pts = [(0, apex)]
    parts[p.name] = p
    # rafters with plumb cuts
    for side, name in ((-1, 'part_rafter_left'), (1, 'part_rafter_right')):
        p = Part(name)
        top_at = lambda x: rafter_bottom(x) + DEPTH
        if side < 0:
            o = (EAVE, top_at(EAVE)); u = (1, TAN)
            b = Board(o, u, 0.36, ((EAVE, 0), (0, 1)), ((0, 0), (0, 1)), shade_side=1)
        else:
            o = (-EAVE, top_at(EAVE)); u = (-1, TAN)
            b = Board(o, u, 0.36, ((-EAVE, 0), (0, 1)), ((0, 0), (0, 1)), shade_side=-1)
        p.boards = [b]
        parts[name] = p
    return parts


def round_window_fills(part):
    def extra(T):
        cx, cy = T((part.cx, part.cy))
        R = part.R * 100
        r = (part.R - part.ring) * 100
        ring = (f'M{f(cx - R)},{f(cy)} A{f(R)},{f(R)} 0 1 0 {f(cx + R)},{f(cy)} A{f(R)},{f(R)} 0 1 0 {f(cx - R)},{f(cy)} Z '
                f'M{f(cx - r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx + r)},{f(cy)} A{f(r)},{f(r)} 0 1 1 {f(cx - r)},{f(cy)} Z')
        rm = (R + r) / 2
        return [path(ring, OUT, OUT, 2 * SW, extra='fill-rule="evenodd"'),
                path(ring, WOOD, extra='fill-rule="evenodd"'),
                # shade: lower-right part of the ring
                path(f'M{f(cx + rm * math.cos(-0.3))},{f(cy - rm * math.sin(-0.3))} A{f(rm)},{f(rm)} 0 0 1 '
                     f'{f(cx + rm * math.cos(-1.9))},{f(cy - rm * math.sin(-1.9))}', None, WOOD_D, (R - r) * 0.45,
                     extra=f'transform="translate(0 {f((R - r) * 0.2)})"'),
                path(f'M{f(cx + (r + 4) * math.cos(2.0))},{f(cy - (r + 4) * math.sin(2.0))} A{f(r + 4)},{f(r + 4)} 0 0 1 '
                     f'{f(cx + (r + 4) * math.cos(1.1))},{f(cy - (r + 4) * math.sin(1.1))}', None, WHITE, 3, op=0.35),
                path(f'M{f(cx + rm * math.cos(2.7))},{f(cy - rm * math.sin(2.7))} A{f(rm)},{f(rm)} 0 0 1 '
                     f'{f(cx + rm * math.cos(1.6))},{f(cy - rm * math.sin(1.6))}', None, WOOD_D, GRAIN, op=0.85),
                path(f'M{f(cx + (rm - 2) * math.cos(0.9))},{f(cy - (rm - 2) * math.sin(0.9))} A{f(rm - 2)},{f(rm - 2)} 0 0 1 '
                     f'{f(cx + (rm - 2) * math.cos(0.1))},{f(cy - (rm - 2) * math.sin(0.1))}', None, WOOD_D, GRAIN, op=0.85),
                path(ring, None, OUT, SW * 0.6, extra='fill-rule="evenodd"')]
    return extra


def render_round_window(part):
    """cross first (behind), ring on top."""
    bb, W, H, T = to_px(part)
    body = []
    polys = [[T(p) for p in b.poly()] for b in part.boards]
    body += [poly(pp, OUT, OUT, 2 * SW) for pp in polys]
    body += [poly(pp, WOOD) for pp in polys]
    for i, b in enumerate(part.boards):
        body += board_detail(b, T, 40 + i)
    body += [poly(pp, None, OUT, SW * 0.6) for pp in polys]
    body += round_window_fills(part)(T)
    write(D, part.name, svg(W, H, body))
    return bb, W, H


def house_base():
    """stone foundation slab, 7 x 0.6 units at ground 0..0.6"""
    W, H = 700 + 2 * PAD, 60 + 2 * PAD
    x, y, w, h = PAD, PAD, 700, 60
    stone, stone_d, joint = '#CFC6B8', '#A99E8E', '#8E8373'
    body = [rect(x, y, w, h, 8, OUT, OUT, 2 * SW), rect(x, y, w, h, 8, stone),
            rect(x, y + h * 0.7, w, h * 0.3, 6, stone_d),
            rect(x + 10, y + 6, w - 20, 6, 3, WHITE, op=0.4)]
    # block joints, staggered in two rows
    body.append(line(x + 4, y + h * 0.5, x + w - 4, y + h * 0.5, joint, 3))
    for i in range(1, 10):
        xx = x + w * i / 10
        body.append(line(xx, y + 3, xx, y + h * 0.5, joint, 3))
        body.append(line(xx - w / 20, y + h * 0.5, xx - w / 20, y + h - 3, joint, 3))
    for cx_, cy_ in [(60, 18), (250, 42), (420, 20), (610, 44), (150, 45), (520, 16)]:
        body.append(circle(x + cx_, y + cy_, 3, joint, op=0.6))
    body.append(rect(x, y, w, h, 8, None, OUT, SW * 0.6))
    write(D, 'house_base', svg(W, H, body))
    return (-3.5, 0, 3.5, 0.6), W, H


def build():
    """the parts of the house frame; returns their layout (sizes and centres in world units, as in
    frame/sprites/LAYOUT.md) and the extent of the assembled frame."""
    parts = make_parts()
    info = {}
    for name, p in parts.items():
        if name == 'part_window_right':
            info[name] = render_round_window(p)
        else:
            info[name] = render_part(p)
    info['house_base'] = house_base()
    # centre the assembly at (0,0)
    X0 = min(v[0][0] for v in info.values()); X1 = max(v[0][2] for v in info.values())
    Y0 = min(v[0][1] for v in info.values()); Y1 = max(v[0][3] for v in info.values())
    ox, oy = (X0 + X1) / 2, (Y0 + Y1) / 2
    layout = {}
    for name, (bb, W, H) in info.items():
        cx = (bb[0] + bb[2]) / 2 - ox
        cy = (bb[1] + bb[3]) / 2 - oy
        layout[name] = dict(w=W / 100, h=H / 100, x=round(cx, 3), y=round(cy, 3))
    return {'layout': layout, 'extent': [X0 - ox, Y0 - oy, X1 - ox, Y1 - oy]}
