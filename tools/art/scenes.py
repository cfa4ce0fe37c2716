"""The backgrounds of the home and selection screens and the selection's activity pictures. Writes
home/sprites and selection/sprites; run by tools/art/build.py."""
from svglib import *
from common import cloud_shape, house_icon, grain_v, grain_h, hammer_body

HOME = 'home/sprites'
SEL = 'selection/sprites'
LEAF_D = '#3A9440'
FOUT = mix(OUT, WOOD, 0.3)


def sun(cx, cy, r, sw):
    body = []
    for i in range(12):
        a = math.radians(i * 30)
        x1, y1 = cx + (r + 22) * math.cos(a), cy + (r + 22) * math.sin(a)
        x2, y2 = cx + (r + 62) * math.cos(a), cy + (r + 62) * math.sin(a)
        body.append(line(x1, y1, x2, y2, OUT, 22 + 2 * sw))
    for i in range(12):
        a = math.radians(i * 30)
        x1, y1 = cx + (r + 22) * math.cos(a), cy + (r + 22) * math.sin(a)
        x2, y2 = cx + (r + 62) * math.cos(a), cy + (r + 62) * math.sin(a)
        body.append(line(x1, y1, x2, y2, SUN, 22))
    body += [circle(cx, cy, r, SUN, OUT, sw),
             path(f'M{f(cx - r * 0.7)},{f(cy + r * 0.1)} A{f(r * 0.72)},{f(r * 0.72)} 0 0 1 {f(cx + r * 0.05)},{f(cy - r * 0.7)}',
                  None, '#FFE98A', r * 0.16),
             # friendly face: eyes and smile as shapes
             ellipse(cx - r * 0.32, cy - r * 0.05, r * 0.08, r * 0.12, OUT), ellipse(cx + r * 0.32, cy - r * 0.05, r * 0.08, r * 0.12, OUT),
             path(f'M{f(cx - r * 0.35)},{f(cy + r * 0.25)} Q{f(cx)},{f(cy + r * 0.6)} {f(cx + r * 0.35)},{f(cy + r * 0.25)}', None, OUT, sw),
             circle(cx - r * 0.55, cy + r * 0.3, r * 0.12, PINK, op=0.6), circle(cx + r * 0.55, cy + r * 0.3, r * 0.12, PINK, op=0.6)]
    return body


def flower(cx, cy, r, col, sw=3):
    body = [line(cx, cy, cx, cy + r * 3.2, LEAF_D, sw * 1.6)]
    for k in range(5):
        a = math.radians(k * 72 - 90)
        body.append(circle(cx + r * math.cos(a), cy + r * math.sin(a), r * 0.8, col, OUT, sw))
    body.append(circle(cx, cy, r * 0.62, SUN, OUT, sw))
    return body


def bush(cx, by, w, sw, col='#5DB85A', light='#72C76E'):
    n = 3
    puffs = [(cx - w * 0.3, by - w * 0.28, w * 0.28), (cx, by - w * 0.4, w * 0.34), (cx + w * 0.3, by - w * 0.28, w * 0.28)]
    body = outlined([(S_rect(cx - w * 0.55, by - w * 0.3, w * 1.1, w * 0.3, w * 0.12), col)] +
                    [(S_circle(x, y, r), col) for x, y, r in puffs], sw)
    body += [ellipse(x - r * 0.25, y - r * 0.35, r * 0.4, r * 0.22, light) for x, y, r in puffs]
    return body


def simple_tree(cx, by, s, sw):
    """a round friendly tree whose trunk bottom is at (cx, by); s ~ canopy radius"""
    puffs = [(cx, by - s * 2.6, s), (cx - s * 0.7, by - s * 2.0, s * 0.75), (cx + s * 0.7, by - s * 2.0, s * 0.75)]
    trunk = (S_rect(cx - s * 0.2, by - s * 1.8, s * 0.4, s * 1.8, s * 0.1), '#A86A3D')
    body = outlined([trunk] + [(S_circle(x, y, r), LEAF) for x, y, r in puffs], sw)
    body += [circle(x, y, r, LEAF_D) for x, y, r in puffs]
    body += [circle(x - r * 0.05, y - r * 0.1, r * 0.88, LEAF) for x, y, r in puffs]
    body += [ellipse(cx - s * 0.35, by - s * 3.05, s * 0.3, s * 0.16, WHITE, op=0.3)]
    return body


def home_bg():
    W, H = 1920, 1080
    sw = 6
    defs = lingrad('sky', [('0%', '#7FCBFA'), ('75%', '#CDEBFB')]) + lingrad('grass', [('0%', '#84CF77'), ('100%', '#68BC5C')])
    body = [rect(0, 0, W, H, 0, 'url(#sky)')]
    body += sun(230, 190, 95, sw)
    for cx, cy, s in [(720, 150, 95), (1290, 230, 75), (1720, 120, 90), (420, 380, 55)]:
        body += cloud_shape(cx, cy, s, shade=mix('#E3F1FB', '#CDEBFB', 0.2))
    body += [path('M-10,640 C250,540 500,540 760,610 S1260,600 1500,560 S1820,560 1930,600 L1930,1090 L-10,1090 Z', '#A9DD98',
                  OUT, sw * 0.6),
             path('M-10,760 C400,690 800,700 1100,730 S1700,720 1930,700 L1930,1090 L-10,1090 Z', 'url(#grass)', OUT, sw * 0.6),
             path('M0,860 C500,830 1300,830 1920,860 L1920,1080 L0,1080 Z', '#72C466')]
    # far trees on the hill
    body += simple_tree(140, 690, 70, sw * 0.8)
    body += simple_tree(300, 700, 52, sw * 0.8)
    # the house on the right, with a path and a fence
    hx, hy = 1530, 790
    body += [path(f'M{hx - 50},{hy} Q{hx - 40},{hy + 150} {hx - 150},{H} L{hx + 150},{H} Q{hx + 40},{hy + 150} {hx + 50},{hy} Z',
                  '#F1DDB0', OUT, sw * 0.6)]
    for side in (-1, 1):
        x0 = hx + side * 250
        for i in range(4):
            x = x0 + side * i * 50
            body.append(poly([(x - 12, hy + 20), (x - 12, hy - 60), (x, hy - 76), (x + 12, hy - 60), (x + 12, hy + 20)], CREAM, OUT, sw * 0.7))
        xa, xb = sorted([x0 - side * 20, x0 + side * 170])
        body.append(rect(xa, hy - 45, xb - xa, 14, 5, CREAM, OUT, sw * 0.6))
        body.append(rect(xa, hy - 10, xb - xa, 14, 5, CREAM, OUT, sw * 0.6))
    body += house_icon(hx, hy, 400, sw, wall=PINK)
    body += bush(hx - 265, hy + 40, 110, sw * 0.8) + bush(hx + 265, hy + 44, 120, sw * 0.8)
    # flowers in the front grass
    for x, y, c in [(120, 940, PINK), (230, 985, VIOLET), (330, 930, SUN), (1800, 960, PINK), (1870, 900, BLUE),
                    (1200, 980, VIOLET), (700, 990, PINK)]:
        body += flower(x, y, 13, c)
    # grass tufts
    for x, y in [(520, 900), (900, 950), (1050, 880), (60, 1020), (1650, 1030)]:
        body.append(path(f'M{x - 20},{y} Q{x - 14},{y - 26} {x - 8},{y} Q{x},{y - 36} {x + 8},{y} Q{x + 14},{y - 26} {x + 20},{y}',
                         None, '#4FA544', 5))
    write(HOME, 'home_bg', svg(W, H, body, defs))


def sawhorse(cx, by, w, sw):
    h = w * 0.6
    parts = [(S_poly([(cx - w * 0.42, by), (cx - w * 0.3, by - h), (cx - w * 0.2, by - h), (cx - w * 0.3, by)], 3), WOOD_D),
             (S_poly([(cx + w * 0.42, by), (cx + w * 0.3, by - h), (cx + w * 0.2, by - h), (cx + w * 0.3, by)], 3), WOOD_D),
             (S_rect(cx - w / 2, by - h - w * 0.1, w, w * 0.12, 4), WOOD)]
    body = outlined(parts, sw)
    body.append(path(grain_h(by - h - w * 0.045, cx - w * 0.4, cx + w * 0.4, 2, 1), None, WOOD_D, 3))
    return body


def selection_bg():
    W, H = 1920, 1080
    sw = 6
    defs = lingrad('sky', [('0%', '#86CEFB'), ('100%', '#D5EEFB')]) + lingrad('grass', [('0%', '#84CF77'), ('100%', '#68BC5C')])
    body = [rect(0, 0, W, H, 0, 'url(#sky)')]
    for cx, cy, s in [(300, 130, 90), (1000, 90, 70), (1650, 160, 100)]:
        body += cloud_shape(cx, cy, s)
    # trees peeking above the fence
    body += simple_tree(520, 470, 80, sw * 0.8) + simple_tree(1480, 460, 95, sw * 0.8)
    # a long plank fence across the garden
    top, bot = 330, 780
    planks = []
    x = -10
    i = 0
    while x < W:
        wdt = 96
        ptop = top + (i % 3) * 10
        planks.append((x, ptop, wdt))
        x += wdt
        i += 1
    for x, ptop, wdt in planks:
        body.append(rect(x + 3, ptop, wdt - 6, bot - ptop, 14, mix(WOOD, CREAM, 0.25), FOUT, sw * 0.6))
        body.append(rect(x + wdt - 22, ptop + 8, 12, bot - ptop - 16, 6, mix(WOOD_D, CREAM, 0.35)))
        body.append(path(grain_v(x + wdt * 0.4, ptop + 40, ptop + 260, 4, x * 0.01), None, mix(WOOD_D, CREAM, 0.3), 4))
    body.append(rect(-10, 420, W + 20, 34, 8, mix(WOOD_D, CREAM, 0.15), FOUT, sw * 0.6))
    body.append(rect(-10, 650, W + 20, 34, 8, mix(WOOD_D, CREAM, 0.15), FOUT, sw * 0.6))
    # grass and the lawn
    body += [path('M-10,760 C480,730 1440,730 1930,760 L1930,1090 L-10,1090 Z', 'url(#grass)', OUT, sw * 0.6),
             path('M0,900 C600,870 1320,870 1920,900 L1920,1080 L0,1080 Z', '#72C466')]
    # the workshop corner: a small shed at the left with a tool rack, a sawhorse at the right
    sx = 40
    body += outlined([(S_rect(sx - 60, 470, 300, 330, 10), '#E0664A'),
                      (S_poly([(sx - 90, 490), (sx + 90, 360), (sx + 270, 490)], 14), ROOF)], sw)
    for k in range(5):
        body.append(line(sx - 60 + sw, 510 + k * 60, sx + 240 - sw, 510 + k * 60, '#C4533A', 4))
    body += [rect(sx + 40, 590, 110, 210, 12, WOOD_D, OUT, sw * 0.8), circle(sx + 130, 700, 8, SUN, OUT, 3),
             rect(sx - 40, 530, 60, 60, 10, SUN, OUT, sw * 0.8), rect(sx + 170, 530, 50, 50, 10, SUN, OUT, sw * 0.8)]
    # tools hanging on the fence: a hammer and a hand saw
    body += [circle(1660, 372, 7, '#8E96A3', OUT, 3), circle(1810, 372, 7, '#8E96A3', OUT, 3)]
    body += hammer_body(1660, 380, 170, sw * 0.8, ang=12)
    saw = [(S_poly([(1790, 392), (1830, 392), (1860, 640), (1800, 640)], 6), '#C8CCD4'),
           (S_rect(1782, 370, 56, 60, 18), WOOD)]
    body += outlined(saw, sw * 0.8)
    teeth = [(1800 + (k % 2) * -8 + k * 0 + 0, 430 + k * 10) for k in range(21)]
    body.append(pline([(1800 - (k % 2) * 8 + (k * 10 / 248) * 0, 440 + k * 10) for k in range(20)], OUT, 3))
    body += [rect(1797, 384, 26, 24, 10, mix(WOOD, CREAM, 0.3), OUT, sw * 0.6), line(1822, 445, 1846, 630, WHITE, 5, op=0.5)]
    body += sawhorse(1730, 850, 260, sw)
    body += hammer_body(1700, 600, 150, sw * 0.7, ang=-70) if False else []
    body += bush(330, 830, 130, sw * 0.8) + bush(1580, 840, 120, sw * 0.8)
    for x, y, c in [(110, 960, PINK), (230, 1010, VIOLET), (1650, 990, SUN), (1820, 1000, PINK), (960, 1010, BLUE),
                    (620, 985, SUN), (1300, 990, PINK)]:
        body += flower(x, y, 13, c)
    write(SEL, 'selection_bg', svg(W, H, body, defs))


def card(name, rim, inner_defs, picture):
    s = 300
    sw = 7
    m = sw / 2 + 1
    rx = 42
    defs = inner_defs
    body = [rect(m, m, s - 2 * m, s - 2 * m, rx, mix(rim, '#000000', 0.2)),
            rect(m, m, s - 2 * m, s - 2 * m - 10, rx, rim)]
    body += picture
    body += [rect(m + 40, m + 8, 120, 9, 4.5, WHITE, op=0.45),
             rect(m, m, s - 2 * m, s - 2 * m, rx, None, OUT, sw)]
    write(SEL, name, svg(s, s, body, defs))


def inner_box():
    # the picture window inside the rim
    return 24, 24, 252, 242, 26


def activity_frame():
    x, y, w, h, r = inner_box()
    defs = lingrad('csky1', [('0%', SKY), ('100%', '#D4EEFC')])
    pic = [rect(x, y, w, h, r, 'url(#csky1)', OUT, 4),
           path(f'M{x},{y + h - 46} C{x + 80},{y + h - 62} {x + 170},{y + h - 62} {x + w},{y + h - 46} L{x + w},{y + h - r} '
                f'Q{x + w},{y + h} {x + w - r},{y + h} L{x + r},{y + h} Q{x},{y + h} {x},{y + h - r} Z', GRASS)]
    # a little wooden frame: sill, posts, beam, rafters, king post
    sw = 4
    cx, gy = 150, 228
    boards = [(S_rect(cx - 95, gy - 16, 190, 16, 3), WOOD),
              (S_rect(cx - 90, gy - 92, 14, 78, 3), WOOD), (S_rect(cx + 76, gy - 92, 14, 78, 3), WOOD),
              (S_rect(cx - 30, gy - 92, 12, 78, 3), WOOD), (S_rect(cx + 18, gy - 92, 12, 78, 3), WOOD),
              (S_rect(cx - 100, gy - 104, 200, 14, 3), WOOD),
              (S_rect(cx - 6, gy - 160, 12, 60, 3), WOOD)]
    body = outlined(boards, sw)
    for sx in (-1, 1):
        pts = [(cx + sx * 112, gy - 96), (cx, gy - 170), (cx, gy - 150), (cx + sx * 112, gy - 76)]
        body += outlined([(S_poly(pts, 2), WOOD)], sw)
        body.append(line(cx + sx * 100, gy - 86, cx + sx * 20, gy - 139, WOOD_D, 4))
    for bx in (-83, -24, 24, 83):
        body.append(line(cx + bx, gy - 84, cx + bx, gy - 24, WOOD_D, 3))
    body.append(line(cx - 85, gy - 97, cx + 85, gy - 97, WOOD_D, 3))
    # hammer leaning at the right
    body += hammer_body(232, 150, 70, 3.5, ang=25)
    card('activity_frame', SUN, defs, pic + body)


def activity_exterior():
    x, y, w, h, r = inner_box()
    defs = lingrad('csky2', [('0%', SKY), ('100%', '#D4EEFC')])
    pic = [rect(x, y, w, h, r, 'url(#csky2)', OUT, 4),
           path(f'M{x},{y + h - 50} C{x + 80},{y + h - 66} {x + 170},{y + h - 66} {x + w},{y + h - 50} L{x + w},{y + h - r} '
                f'Q{x + w},{y + h} {x + w - r},{y + h} L{x + r},{y + h} Q{x},{y + h} {x},{y + h - r} Z', GRASS),
           circle(238, 70, 20, SUN, OUT, 3.5)]
    pic += house_icon(156, 230, 128, 4.5, wall=PINK)
    # paint roller / brush hint: a paint bucket at the lower left
    pic += outlined([(S_poly([(42, 198), (82, 198), (78, 240), (46, 240)], 4), BLUE)], 3.5)
    pic += [ellipse(62, 198, 20, 6, '#9B6BFF', OUT, 3), path('M44,200 Q62,176 80,200', None, OUT, 3)]
    card('activity_exterior', LEAF, defs, pic)


def activity_interior():
    x, y, w, h, r = inner_box()
    sw = 4
    floor_y = 196
    pic = [rect(x, y, w, h, r, '#FFE7B0', OUT, 4)]
    # wallpaper stripes
    for k in range(8):
        xx = x + 26 + k * 28
        pic.append(rect(xx, y + 3, 12, floor_y - y - 3, 0, '#FFD98A'))
    # floor boards
    pic.append(path(f'M{x},{floor_y} L{x + w},{floor_y} L{x + w},{y + h - r} Q{x + w},{y + h} {x + w - r},{y + h} '
                    f'L{x + r},{y + h} Q{x},{y + h} {x},{y + h - r} Z', WOOD, OUT, sw))
    for k in range(1, 3):
        pic.append(line(x + 4, floor_y + k * 23, x + w - 4, floor_y + k * 23, WOOD_D, 3))
    # window with a view
    pic += [rect(150, 46, 92, 76, 10, SKY, OUT, sw), line(196, 46, 196, 122, OUT, sw), line(150, 84, 242, 84, OUT, sw),
            rect(144, 118, 104, 12, 5, CREAM, OUT, sw)]
    # a picture on the wall: a small heart shape
    pic += [rect(48, 56, 62, 52, 6, CREAM, OUT, sw),
            path('M79,96 C60,82 62,68 72,68 C76,68 79,72 79,75 C79,72 82,68 86,68 C96,68 98,82 79,96 Z', PINK, OUT, 2.5)]
    # sofa
    sofa = [(S_rect(46, 136, 150, 48, 16), VIOLET), (S_rect(36, 152, 28, 50, 12), VIOLET), (S_rect(178, 152, 28, 50, 12), VIOLET),
            (S_rect(56, 168, 130, 30, 10), VIOLET)]
    pic += outlined(sofa, sw)
    pic += [rect(56, 168, 130, 30, 10, '#B593FF', OUT, 3), line(121, 170, 121, 196, OUT, 3),
            rect(48, 200, 10, 14, 3, WOOD_D, OUT, 3), rect(184, 200, 10, 14, 3, WOOD_D, OUT, 3)]
    # a floor lamp
    pic += [line(240, 150, 240, 224, OUT, 6), ellipse(240, 226, 16, 5, OUT),
            poly([(222, 150), (258, 150), (250, 122), (230, 122)], SUN, OUT, sw)]
    card('activity_interior', VIOLET, '', pic)


def build():
    home_bg(); selection_bg(); activity_frame(); activity_exterior(); activity_interior()
