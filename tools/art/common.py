"""The sprites every scene shares: the round buttons, the hint hand, stars, panels, the bars, the
loading screen, the title, the ad card. Writes common/sprites; run by tools/art/build.py."""
from svglib import *

D = 'common/sprites'


def button_base(size, col, shade, gid):
    """round button: shade rim, face, one highlight, outline. returns (defs, body, cx, cy, r)."""
    c = size / 2
    sw = max(3.0, size * 0.035)
    r = c - sw / 2 - 1.0
    body = [
        circle(c, c, r, shade),
        circle(c, c - r * 0.06, r * 0.92, col),
        ellipse(c - r * 0.32, c - r * 0.5, r * 0.36, r * 0.18, WHITE, op=0.35,
                extra=f'transform="rotate(-30 {f(c - r * 0.32)} {f(c - r * 0.5)})"'),
        circle(c, c, r, None, OUT, sw),
    ]
    return body, c, c - r * 0.04, r, sw


GREEN, GREEN_D = LEAF, '#37873B'
BLUE_D = '#2A65C4'
VIOLET_D = '#7449D6'
PINK_D = '#E0668C'
RED, RED_D = BRICK, '#B5432E'
GREY, GREY_D = '#B9B2A8', '#8E867B'
SUN_D = '#E0A91C'


def btn_check(name, size):
    body, cx, cy, r, sw = button_base(size, GREEN, GREEN_D, name)
    k = r * 0.5
    pts = [(cx - k * 0.85, cy + k * 0.05), (cx - k * 0.2, cy + k * 0.65), (cx + k * 0.95, cy - k * 0.6)]
    body += outlined([(S_stroke(pts, r * 0.26), CREAM)], sw)
    write(D, name, svg(size, size, body))


def btn_cross(name, size, col, shade, mark=CREAM):
    body, cx, cy, r, sw = button_base(size, col, shade, name)
    k = r * 0.42
    body += outlined([(S_stroke([(cx - k, cy - k), (cx + k, cy + k)], r * 0.25), mark),
                      (S_stroke([(cx + k, cy - k), (cx - k, cy + k)], r * 0.25), mark)], sw)
    write(D, name, svg(size, size, body))


def button_play():
    s = 220
    body, cx, cy, r, sw = button_base(s, GREEN, GREEN_D, 'play')
    k = r * 0.46
    tri = [(cx - k * 0.62, cy - k), (cx + k * 1.0, cy), (cx - k * 0.62, cy + k)]
    tri = [(x + k * 0.12, y) for x, y in tri]
    body += outlined([(S_poly(tri, r * 0.16), CREAM)], sw)
    write(D, 'button_play', svg(s, s, body))


def button_home():
    s = 120
    body, cx, cy, r, sw = button_base(s, BLUE, BLUE_D, 'home')
    k = r * 0.5
    roof = [(cx - k * 1.12, cy - k * 0.05), (cx, cy - k * 1.05), (cx + k * 1.12, cy - k * 0.05)]
    walls = (cx - k * 0.75, cy - k * 0.2, k * 1.5, k * 1.15)
    body += outlined([(S_rect(*walls, rx=k * 0.12), CREAM), (S_poly(roof, k * 0.18), ROOF),
                      (S_rect(cx + k * 0.38, cy - k * 1.08, k * 0.26, k * 0.6, rx=2), ROOF)], sw)
    # re-draw roof above chimney and door
    body += [poly(roof, ROOF, ROOF, k * 0.18),
             rect(cx - k * 0.2, cy + k * 0.35, k * 0.4, k * 0.6, k * 0.1, WOOD_D, OUT, sw * 0.7)]
    write(D, 'button_home', svg(s, s, body))


def arrow_pts(cx, cy, k, direction):
    # arrow pointing right, then mirrored
    pts = [(-0.85, -0.26), (0.05, -0.26), (0.05, -0.72), (0.9, 0), (0.05, 0.72), (0.05, 0.26), (-0.85, 0.26)]
    return [(cx + direction * x * k, cy + y * k) for x, y in pts]


def button_arrow(name, direction, col, shade):
    s = 120
    body, cx, cy, r, sw = button_base(s, col, shade, name)
    k = r * 0.55
    body += outlined([(S_poly(arrow_pts(cx + direction * k * 0.02, cy, k, direction), k * 0.16), CREAM)], sw)
    write(D, name, svg(s, s, body))


def button_reload():
    s = 120
    body, cx, cy, r, sw = button_base(s, SUN, SUN_D, 'reload')
    R = r * 0.42
    w = r * 0.2
    a0, a1 = math.radians(-40), math.radians(245)
    p0 = (cx + R * math.cos(a0), cy + R * math.sin(a0))
    p1 = (cx + R * math.cos(a1), cy + R * math.sin(a1))
    d = f'M{f(p0[0])},{f(p0[1])} A{f(R)},{f(R)} 0 1 1 {f(p1[0])},{f(p1[1])}'
    t = (-math.sin(a1), math.cos(a1))
    n = (math.cos(a1), math.sin(a1))
    h = r * 0.3
    tip = (p1[0] + t[0] * h * 1.0, p1[1] + t[1] * h * 1.0)
    b1 = (p1[0] + n[0] * h * 0.8 - t[0] * h * 0.1, p1[1] + n[1] * h * 0.8 - t[1] * h * 0.1)
    b2 = (p1[0] - n[0] * h * 0.8 - t[0] * h * 0.1, p1[1] - n[1] * h * 0.8 - t[1] * h * 0.1)
    body += outlined([(S_arc(d, w), CREAM), (S_poly([tip, b1, b2], w * 0.3), CREAM)], sw)
    write(D, 'button_reload', svg(s, s, body))


def button_minigames():
    s = 120
    body, cx, cy, r, sw = button_base(s, VIOLET, VIOLET_D, 'minigames')
    k = r * 0.5
    base = (cx - k * 0.95, cy + k * 0.25, k * 1.9, k * 0.7)
    body += outlined([(S_rect(cx - k * 0.13, cy - k * 0.5, k * 0.26, k * 0.9, k * 0.1), CREAM),
                      (S_rect(*base, rx=k * 0.3), CREAM),
                      (S_circle(cx, cy - k * 0.62, k * 0.38), RED)], sw)
    body += [ellipse(cx - k * 0.12, cy - k * 0.74, k * 0.13, k * 0.08, WHITE, op=0.6),
             circle(cx - k * 0.55, cy + k * 0.6, k * 0.14, SUN, OUT, sw * 0.6),
             circle(cx + k * 0.55, cy + k * 0.6, k * 0.14, BLUE, OUT, sw * 0.6)]
    write(D, 'button_minigames', svg(s, s, body))


def square_base(size, col, shade):
    sw = max(3.0, size * 0.035)
    m = sw / 2 + 0.5
    w = size - 2 * m
    rx = size * 0.22
    body = [rect(m, m, w, w, rx, shade),
            rect(m + w * 0.03, m, w * 0.94, w * 0.9, rx * 0.92, col),
            ellipse(m + w * 0.3, m + w * 0.16, w * 0.2, w * 0.07, WHITE, op=0.35),
            rect(m, m, w, w, rx, None, OUT, sw)]
    return body, size / 2, size / 2 - w * 0.03, w / 2, sw


def puzzle_piece(cx, cy, k):
    """a jigsaw piece roughly 2k wide, knobs on top and right, notch on the left."""
    x0, y0, x1, y1 = cx - k, cy - k * 0.8, cx + k * 0.8, cy + k
    n = k * 0.33  # knob radius
    d = (f'M{f(x0)},{f(y0)} '
         f'L{f(cx - k * 0.1 - n * 0.7)},{f(y0)} '
         f'A{f(n)},{f(n)} 0 1 1 {f(cx - k * 0.1 + n * 0.7)},{f(y0)} '
         f'L{f(x1)},{f(y0)} '
         f'L{f(x1)},{f(cy + k * 0.1 - n * 0.7)} '
         f'A{f(n)},{f(n)} 0 1 1 {f(x1)},{f(cy + k * 0.1 + n * 0.7)} '
         f'L{f(x1)},{f(y1)} L{f(x0)},{f(y1)} '
         f'L{f(x0)},{f(cy + k * 0.1 + n * 0.7)} '
         f'A{f(n)},{f(n)} 0 1 0 {f(x0)},{f(cy + k * 0.1 - n * 0.7)} Z')
    return d


def button_puzzle():
    s = 150
    body, cx, cy, r, sw = square_base(s, PINK, PINK_D)
    k = r * 0.6
    d = puzzle_piece(cx - k * 0.02, cy + k * 0.1, k)
    body += outlined([(S_path(d, k * 0.1), SUN)], sw)
    body += [ellipse(cx - k * 0.5, cy - k * 0.45, k * 0.22, k * 0.1, WHITE, op=0.55)]
    write(D, 'button_puzzle', svg(s, s, body))


def button_picture():
    s = 150
    body, cx, cy, r, sw = square_base(s, SKY, '#5FB4E6')
    k = r * 0.7
    paper = (cx - k * 0.95, cy - k * 0.8, k * 1.6, k * 1.55)
    body += outlined([(S_rect(*paper, rx=k * 0.12), CREAM)], sw)
    # a child's drawing: sun and a wavy green hill line
    body += [circle(cx - k * 0.45, cy - k * 0.32, k * 0.2, SUN, OUT, sw * 0.5),
             path(f'M{f(cx - k * 0.8)},{f(cy + k * 0.35)} Q{f(cx - k * 0.4)},{f(cy + k * 0.05)} '
                  f'{f(cx - k * 0.05)},{f(cy + k * 0.35)} T{f(cx + k * 0.5)},{f(cy + k * 0.3)}',
                  None, LEAF, k * 0.14)]
    # crayon, diagonal, tip at lower left
    ang = -45
    L, W = k * 1.5, k * 0.34
    tx, ty = cx + k * 0.05, cy + k * 0.55  # tip position
    crayon = [(S_poly([(0, 0), (W * 0.9, -W / 2), (W * 0.9, W / 2)], 3), BLUE),
              (S_rect(W * 0.85, -W / 2, L, W, W * 0.2), BLUE)]
    parts = outlined(crayon, sw)
    parts += [rect(W * 1.25, -W / 2, W * 0.4, W, 0, CREAM, OUT, sw * 0.6),
              rect(W * 0.9, -W * 0.42, L * 0.9, W * 0.18, W * 0.09, WHITE, op=0.35)]
    body.append(g(parts, f'translate({f(tx)} {f(ty)}) rotate({ang})'))
    write(D, 'button_picture', svg(s, s, body))


def button_privacy():
    s = 100
    sw = 3.5
    cx = s / 2
    d = (f'M{f(cx)},6 C{f(cx + 20)},12 {f(cx + 32)},12 {f(cx + 40)},12 '
         f'C{f(cx + 42)},50 {f(cx + 28)},82 {f(cx)},94 C{f(cx - 28)},82 {f(cx - 42)},50 {f(cx - 40)},12 '
         f'C{f(cx - 32)},12 {f(cx - 20)},12 {f(cx)},6 Z')
    body = [path(d, BLUE_D, OUT, sw),
            g(path(d, BLUE), f'translate({f(cx)} 47) scale(0.9) translate({f(-cx)} -49)'),
            ellipse(cx - 17, 26, 9, 5, WHITE, op=0.35, extra=f'transform="rotate(-30 {f(cx - 17)} 26)"')]
    body += outlined([(S_circle(cx, 30, 7.5), CREAM), (S_rect(cx - 6.5, 43, 13, 32, 6.5), CREAM)], 2.5)
    body.append(path(d, None, OUT, sw))
    write(D, 'button_privacy', svg(s, s, body))


def hand():
    """friendly cartoon hand, index finger pointing to the top-left; tip recorded in README."""
    s = 130
    sw = 3.4
    # drawn pointing straight up in a local frame, origin at the fingertip, then rotated
    curls = [(S_rect(8, 40 + i * 14.5, 40, 17, 8.5), CREAM) for i in range(3)]
    parts = [
        (S_rect(-12, 0, 24, 74, 12), CREAM),           # index finger
        (S_rect(-17, 38, 58, 56, 22), CREAM),          # back of the hand
        *curls,                                        # three curled fingers
        (S_ellipse(-15, 66, 13, 21), CREAM),           # thumb
        (S_rect(-10, 86, 52, 24, 7), BLUE),            # sleeve cuff
    ]
    body = outlined(parts, sw)
    for i in range(3):
        body.append(rect(8, 40 + i * 14.5, 40, 17, 8.5, CREAM, OUT, sw * 0.75))
    body.append(rect(-12, 34, 24, 40, 12, CREAM))
    body += [
        path('M-19,58 Q-9,66 -13,84', None, OUT, sw * 0.7),                # thumb crease
        rect(-6.5, 5, 13, 13, 5.5, '#FFE2C6', OUT, sw * 0.5),            # finger nail
        rect(-8, 24, 5, 30, 2.5, WHITE, op=0.75),                        # highlight
        rect(-10, 101, 52, 9, 0, BLUE_D),                                # cuff shade
        rect(-10, 86, 52, 24, 7, None, OUT, sw),
    ]
    ang = -30
    sc = 1.04
    tip = (22, 10)
    write(D, 'hand', svg(s, s, [g(body, f'translate({f(tip[0])} {f(tip[1])}) rotate({ang}) scale({sc})')]))
    return tip, s


def star():
    s = 40
    pts = star_points(20, 21.5, 18, 8.2)
    body = [poly(pts, SUN, OUT, 2.2),
            poly(star_points(20, 21.5, 9, 4.1), '#FFE680'),
            circle(16, 17, 2.2, WHITE, op=0.8)]
    write(D, 'star', svg(s, s, body))


def sparkle():
    s = 30
    c = 15
    R, r = 14, 3.2
    d = (f'M{c},{c - R} Q{c + r},{c - r} {c + R},{c} Q{c + r},{c + r} {c},{c + R} '
         f'Q{c - r},{c + r} {c - R},{c} Q{c - r},{c - r} {c},{c - R} Z')
    body = [path(d, WHITE, '#FFE27A', 1.2), circle(c, c, 3.2, WHITE)]
    write(D, 'sparkle', svg(s, s, body))


def circle_soft():
    s = 30
    defs = radgrad('soft', [('0%', WHITE, 1), ('45%', WHITE, 0.85), ('100%', WHITE, 0)])
    write(D, 'circle_soft', svg(s, s, [circle(15, 15, 15, 'url(#soft)')], defs))


def panel():
    w, h = 600, 400
    sw = 7
    m = sw / 2 + 0.5
    rx = 34
    body = [rect(m, m, w - 2 * m, h - 2 * m, rx, '#F0DDB8'),
            rect(m, m, w - 2 * m, h - 2 * m - 14, rx, CREAM),
            rect(m + 30, m + 14, w - 2 * m - 60, 10, 5, WHITE, op=0.7),
            rect(m, m, w - 2 * m, h - 2 * m, rx, None, OUT, sw)]
    write(D, 'panel', svg(w, h, body))


def grain_v(x, y0, y1, amp, seed):
    """a gently wavy vertical grain line"""
    n = 5
    d = f'M{f(x)},{f(y0)} '
    for i in range(1, n + 1):
        yy = y0 + (y1 - y0) * i / n
        xx = x + amp * math.sin(seed + i * 1.7)
        d += f'Q{f(x + amp * math.sin(seed + i * 1.7 + 0.8))},{f(yy - (y1 - y0) / n / 2)} {f(xx)},{f(yy)} '
    return d


def grain_h(y, x0, x1, amp, seed):
    n = 5
    d = f'M{f(x0)},{f(y)} '
    for i in range(1, n + 1):
        xx = x0 + (x1 - x0) * i / n
        yy = y + amp * math.sin(seed + i * 1.7)
        d += f'Q{f(xx - (x1 - x0) / n / 2)},{f(y + amp * math.sin(seed + i * 1.7 + 0.8))} {f(xx)},{f(yy)} '
    return d


def wood_board_panel(w, h, folder, name, cells=0):
    """a portrait wooden tray: dark rim, lighter inner boards, grain, corner nails."""
    sw = max(5, min(w, h) * 0.025)
    m = sw / 2 + 0.5
    rx = min(w, h) * 0.09
    rim = w * 0.075
    body = [rect(m, m, w - 2 * m, h - 2 * m, rx, WOOD_D)]
    ix, iy, iw, ih = m + rim, m + rim, w - 2 * m - 2 * rim, h - 2 * m - 2 * rim
    body += [rect(ix, iy, iw, ih, rx * 0.55, WOOD, OUT, sw * 0.6)]
    # vertical boards
    nb = 3
    for i in range(1, nb):
        x = ix + iw * i / nb
        body.append(line(x, iy + 2, x, iy + ih - 2, WOOD_D, sw * 0.55))
    for i in range(nb):
        bx = ix + iw * (i + 0.5) / nb
        body.append(path(grain_v(bx - iw / nb * 0.18, iy + ih * 0.05, iy + ih * 0.48, 3, i), None, WOOD_D, 2.5, op=0.7))
        body.append(path(grain_v(bx + iw / nb * 0.2, iy + ih * 0.4, iy + ih * 0.93, 3, i + 2), None, WOOD_D, 2.5, op=0.7))
        ky = iy + ih * (0.25 + 0.5 * ((i * 37) % 10) / 10)
        body.append(ellipse(bx + 4, ky, iw / nb * 0.12, iw / nb * 0.07, None, WOOD_D, 2.5, op=0.8))
    if cells:
        for i in range(1, cells):
            y = iy + ih * i / cells
            body.append(rect(ix + 6, y - 4, iw - 12, 8, 4, WOOD_D, op=0.75))
    # rim highlight (top) and shade strip inside bottom
    body += [rect(m + rx * 0.8, m + rim * 0.25, w - 2 * m - 1.6 * rx, rim * 0.22, rim * 0.11, WHITE, op=0.3),
             rect(ix + 4, iy + ih - ih * 0.02 - 4, iw - 8, ih * 0.02, 2, WOOD_D, op=0.5)]
    # corner nails
    for nx, ny in [(m + rim / 2, m + rim / 2), (w - m - rim / 2, m + rim / 2),
                   (m + rim / 2, h - m - rim / 2), (w - m - rim / 2, h - m - rim / 2)]:
        body.append(circle(nx, ny, rim * 0.2, '#C8CCD4', OUT, sw * 0.45))
    body.append(rect(m, m, w - 2 * m, h - 2 * m, rx, None, OUT, sw))
    write(folder, name, svg(w, h, body))


def white():
    write(D, 'white', svg(100, 100, [rect(0, 0, 100, 100, 0, WHITE)]))


def bar(w, h, folder, frame_name, fill_name, fill_w=None, fill_h=None):
    sw = max(3.0, h * 0.09)
    m = sw / 2 + 0.5
    r = (h - 2 * m) / 2
    frame = [rect(m, m, w - 2 * m, h - 2 * m, r, OUT, op=0.22),
             rect(m, m, w - 2 * m, h - 2 * m, r, None, CREAM, sw * 1.6),
             rect(m, m, w - 2 * m, h - 2 * m, r, None, OUT, sw)]
    write(folder, frame_name, svg(w, h, frame))
    # fill: inset to the frame's opening unless its own size is given
    if fill_w is None:
        inset = m + sw * 1.1
        fw, fh = w, h
        x, y, iw, ih = inset, inset, w - 2 * inset, h - 2 * inset
    else:
        fw, fh = fill_w, fill_h
        x, y, iw, ih = 0, 0, fill_w, fill_h
    rr = ih / 2
    fill = [rect(x, y, iw, ih, rr, SUN_D),
            rect(x, y, iw, ih * 0.8, rr * 0.8 if fill_w else rr, SUN),
            rect(x + rr * 0.6, y + ih * 0.16, iw - rr * 1.2, ih * 0.2, ih * 0.1, WHITE, op=0.55)]
    write(folder, fill_name, svg(fw, fh, fill))


def cloud_shape(cx, cy, s, fill=WHITE, shade='#E3F1FB', op=None, behind=SKY):
    if op is not None:
        fill, shade = mix(behind, fill, op), mix(behind, shade, op)
    """soft cloud made of round puffs with a flat-ish bottom; s = scale (width ~ 2.4 s)."""
    puffs = [(-0.75, 0.12, 0.38), (-0.3, -0.12, 0.5), (0.25, -0.2, 0.55), (0.72, 0.08, 0.4)]
    body = []
    body.append(rect(cx - 1.05 * s, cy - 0.05 * s, 2.1 * s, 0.55 * s, 0.27 * s, shade))
    for dx, dy, r in puffs:
        body.append(circle(cx + dx * s, cy + dy * s, r * s, shade))
    body.append(rect(cx - 1.05 * s, cy - 0.1 * s, 2.1 * s, 0.5 * s, 0.25 * s, fill))
    for dx, dy, r in puffs:
        body.append(circle(cx + dx * s, cy + (dy - 0.06) * s, r * s * 0.96, fill))
    return body


def loading_bg():
    W, H = 1920, 1080
    defs = lingrad('sky', [('0%', SKY), ('62%', '#CDEBFA'), ('100%', CREAM)])
    body = [rect(0, 0, W, H, 0, 'url(#sky)')]
    for cx, cy, s, op in [(300, 200, 110, 0.9), (1500, 150, 140, 0.85), (950, 330, 80, 0.7), (1700, 470, 70, 0.6),
                          (180, 520, 60, 0.55)]:
        body += cloud_shape(cx, cy, s, op=op, behind=mix(SKY, '#CDEBFA', cy / 670))
    # soft cream hills at the bottom and a little house silhouette
    body.append(path(f'M0,900 C300,830 600,860 900,905 C1200,950 1550,830 1920,870 L1920,1080 L0,1080 Z', '#F6E6C4'))
    body.append(path(f'M0,980 C400,930 800,960 1100,990 C1400,1020 1700,960 1920,975 L1920,1080 L0,1080 Z', '#EFD9AE'))
    sil = '#E6CFA3'
    hx, hy = 1540, 872
    body += [poly([(hx - 95, hy - 120), (hx, hy - 200), (hx + 95, hy - 120)], sil, sil, 20),
             rect(hx + 35, hy - 215, 26, 60, 4, sil),
             rect(hx - 75, hy - 125, 150, 130, 6, sil),
             rect(hx - 18, hy - 60, 36, 62, 10, '#F6E6C4'),
             rect(hx - 60, hy - 95, 30, 30, 6, '#F6E6C4'), rect(hx + 30, hy - 95, 30, 30, 6, '#F6E6C4')]
    write(D, 'loading_bg', svg(W, H, body, defs))


def house_icon(cx, by, w, sw, wall=CREAM, roof=ROOF, door=WOOD_D, win=SUN, pattern=True):
    """a cute finished house with its bottom centre at (cx, by), wall width w."""
    h = w * 0.78
    rh = w * 0.55
    x0 = cx - w / 2
    top = by - h
    parts = [(S_rect(cx + w * 0.2, top - rh * 0.85, w * 0.14, rh * 0.6, w * 0.02), BRICK),
             (S_rect(x0, top, w, h, w * 0.04), wall),
             (S_poly([(x0 - w * 0.12, top + w * 0.04), (cx, top - rh), (x0 + w * 1.12, top + w * 0.04)], w * 0.06), roof)]
    body = outlined(parts, sw)
    if pattern:
        # roof scales
        for row in range(3):
            yy = top - rh * (0.2 + row * 0.27)
            half = (w * 1.12 / 2) * (1 - (0.2 + row * 0.27)) * 0.85
            n = max(1, int(half * 2 / (w * 0.16)))
            for i in range(n):
                xx = cx - half + (i + 0.5) * (2 * half / n)
                body.append(path(f'M{f(xx - w * 0.06)},{f(yy)} A{f(w * 0.06)},{f(w * 0.06)} 0 0 0 {f(xx + w * 0.06)},{f(yy)}',
                                 None, '#A63A2C', sw * 0.6))
        # wall boards
        for i in range(1, 5):
            yy = top + h * i / 5
            body.append(line(x0 + sw, yy, x0 + w - sw, yy, '#E8D2A8', sw * 0.6))
    # door and windows
    dw, dh = w * 0.24, h * 0.5
    body += [rect(cx - dw / 2, by - dh, dw, dh, dw * 0.4, door, OUT, sw * 0.8),
             circle(cx + dw * 0.25, by - dh * 0.45, sw * 0.7, SUN),
             ]
    for sx in (-1, 1):
        wx = cx + sx * w * 0.31
        ww = w * 0.2
        body += [rect(wx - ww / 2, top + h * 0.25, ww, ww, ww * 0.2, win, OUT, sw * 0.8),
                 line(wx, top + h * 0.25, wx, top + h * 0.25 + ww, OUT, sw * 0.5),
                 line(wx - ww / 2, top + h * 0.25 + ww / 2, wx + ww / 2, top + h * 0.25 + ww / 2, OUT, sw * 0.5)]
    # shade on the wall under the roof
    body.append(rect(x0 + sw * 0.5, top + w * 0.075, w - sw, h * 0.05, 0, '#000000', op=0.08))
    return body


def hammer_body(cx, top, L, sw, ang=0):
    """an upright hammer, head at the top, total length L; returns list of svg strings."""
    hw = L * 0.56   # head width
    hh = L * 0.22   # head height
    gw = L * 0.15   # handle width
    parts = [(S_rect(cx - gw / 2, top + hh * 0.6, gw, L - hh * 0.6, gw * 0.45), WOOD),
             (S_rect(cx - gw * 0.62, top + L * 0.66, gw * 1.24, L * 0.34, gw * 0.5), ROOF),
             (S_rect(cx - hw * 0.5, top, hw * 0.66, hh, hh * 0.2), '#9AA3AF'),
             (S_poly([(cx + hw * 0.12, top + hh * 0.1), (cx + hw * 0.5, top + hh * 0.35),
                      (cx + hw * 0.5, top + hh * 0.55), (cx + hw * 0.12, top + hh * 0.85)], hh * 0.15), '#9AA3AF'),
             (S_rect(cx - hw * 0.56, top - hh * 0.06, hw * 0.16, hh * 1.12, hh * 0.14), '#9AA3AF')]
    body = outlined(parts, sw)
    body += [rect(cx - hw * 0.46, top + hh * 0.14, hw * 0.55, hh * 0.22, hh * 0.1, WHITE, op=0.45),
             rect(cx - hw * 0.5, top + hh * 0.72, hw * 0.66, hh * 0.28, 0, '#6F7782', op=0.6),
             path(grain_v(cx - gw * 0.12, top + hh * 1.2, top + L * 0.64, gw * 0.12, 1), None, WOOD_D, sw * 0.6),
             line(cx - gw * 0.62 + sw, top + L * 0.78, cx + gw * 0.62 - sw, top + L * 0.78, '#A63A2C', sw * 0.7),
             line(cx - gw * 0.62 + sw, top + L * 0.88, cx + gw * 0.62 - sw, top + L * 0.88, '#A63A2C', sw * 0.7)]
    if ang:
        return [g(body, f'rotate({ang} {f(cx)} {f(top + L / 2)})')]
    return body


def title():
    w, h = 600, 262  # the picture starts 4 px above 0: room for the ribbon tails' outline
    sw = 5
    body = []
    # sparkles and stars behind
    body += [poly(star_points(70, 60, 22, 10), SUN, OUT, 3), poly(star_points(535, 50, 18, 8), SUN, OUT, 3),
             poly(star_points(500, 110, 10, 4.5), PINK, OUT, 2.5), poly(star_points(105, 118, 10, 4.5), BLUE, OUT, 2.5)]
    # house in the middle, sitting on the ribbon
    body += house_icon(300, 163, 115, sw, wall='#FFE7B0')
    # hammer leaning at the right of the house
    body += hammer_body(425, 40, 118, sw * 0.9, ang=28)
    # ribbon banner
    ry, rh = 172, 62
    ribbon = '#3D8BFF'
    rib_d = '#2A65C4'
    tails = []
    for sx in (-1, 1):
        xo = 300 + sx * 240
        xi = 300 + sx * 190
        tails.append((S_poly([(xi, ry + 14), (xo + sx * 50, ry + 14), (xo + sx * 22, ry + 14 + rh / 2),
                              (xo + sx * 50, ry + 14 + rh), (xi, ry + 14 + rh)], 6), rib_d))
    body += outlined(tails, sw)
    for sx in (-1, 1):
        xi = 300 + sx * 210
        body.append(poly([(xi, ry + rh), (xi + sx * 30, ry + 14 + rh), (xi, ry + 14 + rh)], '#1F4E99', OUT, sw))
    band = 'M{a},{y0} Q300,{yq0} {b},{y0} L{b},{y1} Q300,{yq1} {a},{y1} Z'.format(
        a=90, b=510, y0=ry, yq0=ry - 18, y1=ry + rh, yq1=ry + rh - 18)
    body += [path(band, ribbon, OUT, sw),
             path('M{a},{y} Q300,{yq} {b},{y}'.format(a=100, b=500, y=ry + 10, yq=ry - 8), None, WHITE, 5, op=0.4),
             path('M{a},{y} Q300,{yq} {b},{y}'.format(a=92, b=508, y=ry + rh - 8, yq=ry + rh - 26), None, rib_d, 8)]
    write(D, 'title', svg(w, h, body, top=-4))


def ad_card():
    w, h = 800, 500
    sw = 6
    body = [rect(3.5, 3.5, w - 7, h - 7, 28, '#D8D8D8'),
            rect(3.5, 3.5, w - 7, h - 21, 28, '#EDEDED'),
            rect(40, 40, 300, 200, 16, '#D0D0D0', '#A0A0A0', 4),
            poly([(60, 220), (140, 120), (200, 190), (240, 150), (320, 220)], '#B8B8B8', '#A0A0A0', 4),
            circle(280, 90, 22, '#C4C4C4', '#A0A0A0', 4),
            rect(3.5, 3.5, w - 7, h - 7, 28, None, '#8A8A8A', sw)]
    write(D, 'ad_card', svg(w, h, body))


def build():
    """the shared sprites; returns where the hand's fingertip is (px) and its size."""
    button_play(); button_home()
    button_arrow('button_next', 1, GREEN, GREEN_D)
    button_arrow('button_back', -1, BLUE, BLUE_D)
    button_reload(); button_minigames(); button_puzzle(); button_picture(); button_privacy()
    btn_check('button_ok', 100); btn_check('button_yes', 120); btn_check('button_accept', 120)
    btn_cross('button_no', 120, RED, RED_D)
    btn_cross('button_decline', 120, GREY, GREY_D, mark=RED)
    tip = hand()
    star(); sparkle(); circle_soft(); panel()
    wood_board_panel(400, 800, D, 'panel_wood')
    white()
    bar(600, 60, D, 'bar_frame', 'bar_fill')
    loading_bg(); title(); ad_card()
    return {'hand tip px, size': tip}
