"""The puzzle scene's art: six pictures of 960 x 720 (each a sheet cut 4 x 3 into pieces "1" to "12"),
the board, the side panel, a piece's edge and the background. Writes puzzle/sprites; run by
tools/art/build.py."""
import json
import os

from svglib import *
from scenes import sun, flower, bush, simple_tree, LEAF_D
from common import cloud_shape, house_icon

D = 'puzzle/sprites'
W, H = 960, 720
SW = 6  # outline width in the pictures
GRASS_D = '#5FAE55'
SEA = '#3D8BFF'
SEA_L = '#6FB0FF'
NIGHT = '#2B2F6B'


def sheet(name, body, defs=''):
    write(D, name, svg(W, H, body, defs))
    write_file(D, name + '.sheet.json', json.dumps({'grid': [4, 3]}) + '\n')


def sky(top=SKY, bottom='#CDEBFA', gid='sky'):
    return lingrad(gid, [('0%', top), ('100%', bottom)]), [rect(0, 0, W, H, 0, f'url(#{gid})')]


def hills(y, col=GRASS, shade=GRASS_D):
    return [path(f'M0,{y} C200,{y - 70} 420,{y - 40} 560,{y - 10} C700,{y + 20} 820,{y - 60} 960,{y - 30} L960,720 L0,720 Z',
                 shade),
            path(f'M0,{y + 14} C200,{y - 56} 420,{y - 26} 560,{y + 4} C700,{y + 34} 820,{y - 46} 960,{y - 16} L960,720 L0,720 Z',
                 col)]


def grass_tufts(points):
    out = []
    for x, y in points:
        out.append(path(f'M{x - 14},{y} Q{x - 10},{y - 22} {x - 4},{y - 2} Q{x},{y - 30} {x + 4},{y - 2} '
                        f'Q{x + 10},{y - 22} {x + 14},{y}', None, LEAF_D, 5))
    return out


def butterfly(cx, cy, s, col, col2):
    body = []
    for sx in (-1, 1):
        body += [ellipse(cx + sx * s * 0.55, cy - s * 0.35, s * 0.55, s * 0.45, col, OUT, 4),
                 ellipse(cx + sx * s * 0.45, cy + s * 0.38, s * 0.38, s * 0.32, col2, OUT, 4),
                 circle(cx + sx * s * 0.6, cy - s * 0.38, s * 0.17, CREAM)]
    body += [ellipse(cx, cy, s * 0.13, s * 0.62, OUT),
             path(f'M{cx - 4},{cy - s * 0.55} Q{cx - s * 0.25},{cy - s * 1.0} {cx - s * 0.4},{cy - s * 1.0}', None, OUT, 4),
             path(f'M{cx + 4},{cy - s * 0.55} Q{cx + s * 0.25},{cy - s * 1.0} {cx + s * 0.4},{cy - s * 1.0}', None, OUT, 4)]
    return body


def face(cx, cy, r, smile=True):
    body = [ellipse(cx - r * 0.35, cy - r * 0.1, r * 0.1, r * 0.14, OUT),
            ellipse(cx + r * 0.35, cy - r * 0.1, r * 0.1, r * 0.14, OUT),
            circle(cx - r * 0.32, cy - r * 0.16, r * 0.035, WHITE), circle(cx + r * 0.38, cy - r * 0.16, r * 0.035, WHITE)]
    if smile:
        body.append(path(f'M{f(cx - r * 0.25)},{f(cy + r * 0.22)} Q{f(cx)},{f(cy + r * 0.45)} {f(cx + r * 0.25)},{f(cy + r * 0.22)}',
                         None, OUT, 5))
    body += [circle(cx - r * 0.6, cy + r * 0.22, r * 0.13, PINK, op=0.7), circle(cx + r * 0.6, cy + r * 0.22, r * 0.13, PINK, op=0.7)]
    return body


# ---- 1: a house in its garden ---------------------------------------------------------------------

def puzzle1():
    defs, body = sky()
    body += sun(140, 130, 70, SW)
    body += cloud_shape(520, 110, 90) + cloud_shape(820, 190, 70)
    body += hills(470)
    body += simple_tree(820, 560, 70, SW)
    body += house_icon(430, 600, 330, SW)
    body += [path('M390,600 Q380,650 330,720 L450,720 Q470,650 470,600 Z', '#E8C98F', OUT, 4)]
    for x, y, c in [(90, 560, PINK), (190, 610, VIOLET), (640, 620, BLUE), (720, 670, PINK), (60, 670, SUN)]:
        body += flower(x, y, 18, c, 4)
    body += bush(600, 600, 120, SW)
    body += butterfly(250, 330, 34, PINK, VIOLET)
    sheet('puzzle1', body, defs)


# ---- 2: flowers, a butterfly, a bee and a ladybird ----------------------------------------------

def bee(cx, cy, s):
    body = [ellipse(cx - s * 0.2, cy - s * 0.6, s * 0.4, s * 0.3, WHITE, OUT, 4, op=0.9),
            ellipse(cx + s * 0.25, cy - s * 0.62, s * 0.4, s * 0.3, WHITE, OUT, 4, op=0.9),
            ellipse(cx, cy, s * 0.75, s * 0.5, SUN, OUT, 5)]
    for dx in (-0.25, 0.15):
        body.append(rect(cx + dx * s, cy - s * 0.46, s * 0.16, s * 0.92, 4, OUT))
    body += [circle(cx + s * 0.5, cy - s * 0.1, s * 0.08, OUT), poly([(cx - s * 0.75, cy), (cx - s * 1.0, cy - s * 0.08), (cx - s * 0.75, cy - s * 0.15)], OUT)]
    return body


def ladybird(cx, cy, s):
    return [circle(cx + s * 0.8, cy, s * 0.4, OUT),
            ellipse(cx, cy, s * 0.9, s * 0.7, '#E0443A', OUT, 5),
            line(cx, cy - s * 0.7, cx, cy + s * 0.7, OUT, 4),
            circle(cx - s * 0.45, cy - s * 0.2, s * 0.15, OUT), circle(cx + s * 0.4, cy - s * 0.25, s * 0.15, OUT),
            circle(cx - s * 0.3, cy + s * 0.35, s * 0.13, OUT), circle(cx + s * 0.3, cy + s * 0.35, s * 0.13, OUT)]


def big_flower(cx, cy, r, col, centre=SUN, stem=260):
    body = [path(f'M{cx},{cy} Q{cx - 20},{cy + stem * 0.5} {cx},{cy + stem}', None, OUT, 16),
            path(f'M{cx},{cy} Q{cx - 20},{cy + stem * 0.5} {cx},{cy + stem}', None, LEAF, 10),
            path(f'M{cx - 6},{cy + stem * 0.6} Q{cx - 70},{cy + stem * 0.4} {cx - 90},{cy + stem * 0.55} '
                 f'Q{cx - 50},{cy + stem * 0.75} {cx - 6},{cy + stem * 0.6} Z', LEAF, OUT, 5)]
    petals = 8
    for k in range(petals):
        a = math.radians(k * 360 / petals)
        body.append(ellipse(cx + r * 0.75 * math.cos(a), cy + r * 0.75 * math.sin(a), r * 0.45, r * 0.45, col, OUT, 5))
    body += [circle(cx, cy, r * 0.55, centre, OUT, 5)] + face(cx, cy, r * 0.5)
    return body


def puzzle2():
    defs, body = sky('#A8DDFF', '#E2F4FF')
    body += cloud_shape(200, 100, 70) + cloud_shape(700, 80, 60)
    body += sun(880, 90, 55, SW)
    # a little fence across the back
    for i in range(13):
        x = 20 + i * 76
        body.append(path(f'M{x},{470} L{x},{370} L{x + 22},{345} L{x + 44},{370} L{x + 44},{470} Z', CREAM, OUT, 5))
    body += [rect(0, 390, W, 18, 6, WOOD, OUT, 4), rect(0, 440, W, 18, 6, WOOD, OUT, 4)]
    body += [rect(0, 470, W, 250, 0, GRASS), path('M0,470 C300,450 600,490 960,465 L960,490 L0,490 Z', GRASS_D)]
    body += big_flower(170, 330, 90, PINK, stem=330)
    body += big_flower(480, 260, 105, SUN, centre='#FF9F43', stem=400)
    body += big_flower(790, 350, 85, VIOLET, stem=320)
    for x, y, c in [(60, 620, BLUE), (320, 640, '#FF7A59'), (620, 630, PINK), (900, 610, SUN)]:
        body += flower(x, y, 20, c, 4)
    body += butterfly(330, 160, 40, SEA_L, VIOLET)
    body += bee(640, 150, 40)
    body += ladybird(660, 560, 36)
    body += grass_tufts([(120, 700), (460, 700), (760, 705), (250, 560)])
    sheet('puzzle2', body, defs)


# ---- 3: farm friends: a pig, a sheep and a chick --------------------------------------------------

def pig(cx, cy, s):
    body = outlined([(S_ellipse(cx, cy + s * 0.25, s * 1.1, s * 0.8), PINK),
                     (S_rect(cx - s * 0.8, cy + s * 0.7, s * 0.3, s * 0.5, s * 0.1), PINK),
                     (S_rect(cx + s * 0.5, cy + s * 0.7, s * 0.3, s * 0.5, s * 0.1), PINK),
                     (S_circle(cx - s * 0.55, cy - s * 0.3, s * 0.6), PINK),
                     (S_poly([(cx - s * 1.0, cy - s * 0.7), (cx - s * 0.95, cy - s * 1.15), (cx - s * 0.6, cy - s * 0.85)], 10), PINK),
                     (S_poly([(cx - s * 0.4, cy - s * 0.85), (cx - s * 0.15, cy - s * 1.15), (cx - s * 0.05, cy - s * 0.7)], 10), PINK)], SW)
    body += [path(f'M{cx + s * 1.05},{cy + s * 0.1} q{s * 0.25},{-s * 0.1} {s * 0.15},{s * 0.15} q{-s * 0.1},{s * 0.15} {s * 0.15},{s * 0.1}',
                  None, OUT, 5),
             ellipse(cx - s * 0.6, cy - s * 0.08, s * 0.26, s * 0.18, '#FF6F9A', OUT, 4),
             circle(cx - s * 0.68, cy - s * 0.08, s * 0.05, OUT), circle(cx - s * 0.52, cy - s * 0.08, s * 0.05, OUT),
             circle(cx - s * 0.8, cy - s * 0.45, s * 0.07, OUT), circle(cx - s * 0.35, cy - s * 0.45, s * 0.07, OUT),
             ellipse(cx + s * 0.2, cy + s * 0.05, s * 0.45, s * 0.2, WHITE, op=0.3)]
    return body


def sheep(cx, cy, s):
    puffs = [(-0.7, 0), (-0.35, -0.35), (0.1, -0.45), (0.55, -0.3), (0.8, 0.05), (0.5, 0.35), (0, 0.4), (-0.5, 0.35)]
    legs = [(S_rect(cx + dx * s, cy + s * 0.4, s * 0.18, s * 0.6, s * 0.08), '#4A3A30') for dx in (-0.6, -0.25, 0.25, 0.55)]
    wool = [(S_circle(cx + dx * s, cy + dy * s, s * 0.42), WHITE) for dx, dy in puffs] + [(S_ellipse(cx, cy, s * 0.8, s * 0.5), WHITE)]
    head = [(S_ellipse(cx - s * 1.05, cy - s * 0.25, s * 0.38, s * 0.45), '#4A3A30')]
    body = outlined(legs + wool + head, SW)
    body += [ellipse(cx - s * 1.45, cy - s * 0.4, s * 0.22, s * 0.1, '#4A3A30', OUT, 4),
             ellipse(cx - s * 0.68, cy - s * 0.42, s * 0.22, s * 0.1, '#4A3A30', OUT, 4),
             circle(cx - s * 1.2, cy - s * 0.3, s * 0.08, WHITE), circle(cx - s * 0.92, cy - s * 0.3, s * 0.08, WHITE),
             circle(cx - s * 1.2, cy - s * 0.3, s * 0.04, OUT), circle(cx - s * 0.92, cy - s * 0.3, s * 0.04, OUT),
             circle(cx - s * 1.0, cy - s * 0.68, s * 0.22, WHITE, OUT, 4)]
    return body


def chick(cx, cy, s):
    body = outlined([(S_circle(cx, cy, s), SUN), (S_circle(cx, cy - s * 1.1, s * 0.65), SUN)], SW)
    body += [poly([(cx + s * 0.5, cy - s * 1.15), (cx + s * 0.95, cy - s * 1.0), (cx + s * 0.5, cy - s * 0.88)], '#FF9F43', OUT, 4),
             circle(cx + s * 0.2, cy - s * 1.25, s * 0.1, OUT),
             path(f'M{cx - s * 0.55},{cy - s * 0.1} Q{cx - s * 0.2},{cy + s * 0.5} {cx + s * 0.45},{cy}', '#FFC21F', OUT, 4),
             line(cx - s * 0.3, cy + s * 0.95, cx - s * 0.35, cy + s * 1.3, '#FF9F43', 7),
             line(cx + s * 0.3, cy + s * 0.95, cx + s * 0.35, cy + s * 1.3, '#FF9F43', 7),
             path(f'M{cx - s * 0.1},{cy - s * 1.7} q{s * 0.1},{-s * 0.3} {s * 0.25},{-s * 0.05}', None, OUT, 5)]
    return body


def barn(x, by, w):
    h = w * 0.75
    body = outlined([(S_rect(x, by - h, w, h, 8), BRICK),
                     (S_poly([(x - 20, by - h + 10), (x + w / 2, by - h - w * 0.45), (x + w + 20, by - h + 10)], 10), ROOF)], SW)
    body += [rect(x + w * 0.3, by - h * 0.55, w * 0.4, h * 0.55, 6, CREAM, OUT, 5),
             line(x + w * 0.3, by - h * 0.55, x + w * 0.7, by, OUT, 5), line(x + w * 0.7, by - h * 0.55, x + w * 0.3, by, OUT, 5),
             circle(x + w / 2, by - h - w * 0.1, w * 0.09, CREAM, OUT, 5)]
    return body


def puzzle3():
    defs, body = sky()
    body += sun(840, 110, 60, SW)
    body += cloud_shape(160, 110, 80) + cloud_shape(500, 70, 55)
    body += hills(420)
    body += barn(40, 430, 230)
    # a wooden fence in front of the barn
    for i in range(5):
        body.append(rect(300 + i * 60, 330, 22, 110, 6, WOOD, OUT, 4))
    body += [rect(290, 355, 300, 16, 6, WOOD_D, OUT, 4), rect(290, 395, 300, 16, 6, WOOD_D, OUT, 4)]
    body += pig(250, 540, 110)
    body += sheep(720, 370, 100)
    body += chick(780, 600, 60)
    body += [ellipse(560, 650, 80, 24, '#8BC3FF', OUT, 4)]  # a puddle
    for x, y, c in [(480, 520, PINK), (900, 470, BLUE), (60, 680, VIOLET)]:
        body += flower(x, y, 16, c, 4)
    body += grass_tufts([(420, 700), (620, 560), (900, 700), (120, 440)])
    sheet('puzzle3', body, defs)


# ---- 4: on the road: a bus and a car ------------------------------------------------------------

def wheel(cx, cy, r):
    return [circle(cx, cy, r, '#3A3A46', OUT, SW), circle(cx, cy, r * 0.45, '#C9CCD6', OUT, 4), circle(cx, cy, r * 0.12, OUT)]


def bus(x, by, w):
    h = w * 0.45
    body = outlined([(S_rect(x, by - h, w, h, 30), SUN)], SW)
    for i in range(4):
        body.append(rect(x + 30 + i * (w - 60) / 4.2, by - h + 24, (w - 60) / 5, h * 0.36, 12, SKY, OUT, 5))
    body += [rect(x + w - 80, by - h + 24, 56, h * 0.72, 12, SEA_L, OUT, 5),
             rect(x, by - h * 0.3, w, 20, 0, '#FF9F43'), rect(x + 4, by - h * 0.3, w - 8, 20, 0, '#FF9F43', OUT, 0),
             circle(x + w - 12, by - h * 0.18, 14, CREAM, OUT, 4)]
    body += face(x + w * 0.14, by - h * 0.6, 30, True)[:0]
    body += wheel(x + w * 0.22, by, 48) + wheel(x + w * 0.75, by, 48)
    return body


def car(x, by, w, col):
    h = w * 0.32
    body = outlined([(S_rect(x, by - h, w, h, 26), col),
                     (S_path(f'M{x + w * 0.2},{by - h + 4} L{x + w * 0.32},{by - h * 1.9} L{x + w * 0.7},{by - h * 1.9} '
                             f'L{x + w * 0.85},{by - h + 4} Z', 20), col)], SW)
    body += [path(f'M{x + w * 0.27},{by - h} L{x + w * 0.35},{by - h * 1.72} L{x + w * 0.5},{by - h * 1.72} L{x + w * 0.5},{by - h} Z',
                  SKY, OUT, 4),
             path(f'M{x + w * 0.55},{by - h} L{x + w * 0.55},{by - h * 1.72} L{x + w * 0.68},{by - h * 1.72} L{x + w * 0.78},{by - h} Z',
                  SKY, OUT, 4),
             circle(x + w - 10, by - h * 0.55, 12, SUN, OUT, 4)]
    body += wheel(x + w * 0.24, by, 38) + wheel(x + w * 0.78, by, 38)
    return body


def puzzle4():
    defs, body = sky()
    body += sun(120, 110, 60, SW)
    body += cloud_shape(430, 100, 80) + cloud_shape(800, 150, 65)
    body += hills(360)
    body += simple_tree(110, 420, 55, SW) + simple_tree(860, 400, 50, SW)
    # a little town behind
    for x, w, hgt, col in [(250, 110, 140, PINK), (380, 90, 180, BLUE), (490, 120, 120, VIOLET), (640, 100, 160, '#FF9F43')]:
        body += [rect(x, 420 - hgt, w, hgt, 10, col, OUT, 5)]
        for k in range(int(hgt / 50)):
            body += [rect(x + 18, 420 - hgt + 18 + k * 48, 26, 26, 6, CREAM, OUT, 4),
                     rect(x + w - 44, 420 - hgt + 18 + k * 48, 26, 26, 6, CREAM, OUT, 4)]
    # the road
    body += [rect(-10, 430, W + 20, 210, 0, '#7E8494', OUT, SW), rect(0, 640, W, 80, 0, GRASS)]
    for i in range(7):
        body.append(rect(20 + i * 140, 530, 80, 14, 7, CREAM))
    body += bus(60, 510, 430)
    body += car(560, 610, 320, BRICK)
    body += grass_tufts([(80, 710), (380, 712), (700, 708), (900, 712)])
    sheet('puzzle4', body, defs)


# ---- 5: the sea: a boat, a whale and fish -------------------------------------------------------

def fish(cx, cy, s, col, flip=False):
    k = -1 if flip else 1
    body = outlined([(S_ellipse(cx, cy, s, s * 0.6), col),
                     (S_poly([(cx - k * s * 0.8, cy), (cx - k * s * 1.4, cy - s * 0.5), (cx - k * s * 1.4, cy + s * 0.5)], 10), col)], 5)
    body += [circle(cx + k * s * 0.45, cy - s * 0.12, s * 0.14, WHITE, OUT, 3), circle(cx + k * s * 0.48, cy - s * 0.12, s * 0.06, OUT),
             path(f'M{cx - k * s * 0.1},{cy - s * 0.5} Q{cx - k * s * 0.3},{cy} {cx - k * s * 0.1},{cy + s * 0.5}', None, OUT, 4)]
    return body


def whale(cx, cy, s):
    body = outlined([(S_path(f'M{cx - s},{cy} C{cx - s},{cy - s * 0.9} {cx + s * 0.9},{cy - s * 0.9} {cx + s},{cy + s * 0.1} '
                             f'C{cx + s},{cy + s * 0.6} {cx - s * 0.8},{cy + s * 0.6} {cx - s},{cy} Z'), BLUE),
                     (S_poly([(cx + s * 0.9, cy), (cx + s * 1.4, cy - s * 0.5), (cx + s * 1.45, cy + s * 0.2)], 14), BLUE)], SW)
    body += [path(f'M{cx - s * 0.9},{cy + s * 0.15} C{cx - s * 0.5},{cy + s * 0.45} {cx + s * 0.6},{cy + s * 0.5} {cx + s * 0.95},{cy + s * 0.2}',
                  SEA_L, OUT, 4),
             circle(cx - s * 0.5, cy - s * 0.12, s * 0.09, OUT), circle(cx - s * 0.53, cy - s * 0.15, s * 0.03, WHITE),
             path(f'M{cx - s * 0.82},{cy + s * 0.08} Q{cx - s * 0.65},{cy + s * 0.2} {cx - s * 0.45},{cy + s * 0.12}', None, OUT, 4),
             circle(cx - s * 0.2, cy + s * 0.02, s * 0.08, PINK, op=0.7)]
    # its spout
    for dx in (-30, 0, 30):
        body.append(path(f'M{cx - s * 0.1},{cy - s * 0.65} Q{cx - s * 0.1 + dx * 0.5},{cy - s * 0.95} {cx - s * 0.1 + dx * 1.6},{cy - s * 1.0}',
                         None, '#BFE6FF', 10))
    return body


def boat(cx, wy, s):
    body = outlined([(S_path(f'M{cx - s},{wy - s * 0.35} L{cx + s},{wy - s * 0.35} L{cx + s * 0.7},{wy + s * 0.2} '
                             f'L{cx - s * 0.7},{wy + s * 0.2} Z', 10), BRICK),
                     (S_rect(cx - 6, wy - s * 1.6, 12, s * 1.3, 4), WOOD_D),
                     (S_poly([(cx + 14, wy - s * 1.55), (cx + 14, wy - s * 0.5), (cx + s * 0.85, wy - s * 0.5)], 10), CREAM),
                     (S_poly([(cx - 14, wy - s * 1.3), (cx - 14, wy - s * 0.5), (cx - s * 0.6, wy - s * 0.5)], 10), SUN),
                     (S_poly([(cx + 6, wy - s * 1.6), (cx + s * 0.35, wy - s * 1.5), (cx + 6, wy - s * 1.4)], 6), PINK)], SW)
    body += [circle(cx - s * 0.45, wy - s * 0.1, 10, CREAM, OUT, 4), circle(cx, wy - s * 0.1, 10, CREAM, OUT, 4),
             circle(cx + s * 0.45, wy - s * 0.1, 10, CREAM, OUT, 4)]
    return body


def puzzle5():
    defs, body = sky('#8FD3FF', '#D8F1FF')
    defs += lingrad('sea', [('0%', SEA_L), ('100%', '#2A6FD8')])
    body += sun(820, 100, 60, SW)
    body += cloud_shape(150, 90, 70) + cloud_shape(470, 140, 55)
    body += boat(300, 228, 130)
    body += [path('M0,240 ' + ' '.join(f'Q{i * 80 + 40},{220 if i % 2 == 0 else 260} {(i + 1) * 80},240' for i in range(12)) +
                  ' L960,720 L0,720 Z', 'url(#sea)', OUT, SW)]
    body += whale(640, 400, 140)
    body += fish(170, 470, 55, '#FF9F43')
    body += fish(400, 600, 48, PINK, flip=True)
    body += fish(820, 620, 44, SUN, flip=True)
    body += [path('M0,720 C160,660 320,690 480,700 C640,710 800,660 960,690 L960,720 Z', '#F2D59A', OUT, 4)]
    for cx, cy in [(560, 660), (90, 640)]:  # seaweed
        body.append(path(f'M{cx},{cy + 60} Q{cx - 20},{cy + 20} {cx},{cy - 10} Q{cx + 20},{cy - 40} {cx},{cy - 80}', None, LEAF, 14))
    for cx, cy, r in [(250, 380, 14), (280, 350, 9), (880, 470, 12), (520, 520, 10)]:
        body.append(circle(cx, cy, r, '#D8F1FF', OUT, 3, op=0.9))
    # a starfish on the sand
    body.append(poly(star_points(720, 700, 34, 15, 5), '#FF7A59', OUT, 4))
    sheet('puzzle5', body, defs)


# ---- 6: a rocket among the planets --------------------------------------------------------------

def rocket(cx, cy, s):
    body = [path(f'M{cx - s * 0.28},{cy + s * 0.95} Q{cx},{cy + s * 1.7} {cx + s * 0.28},{cy + s * 0.95} Z', '#FF9F43', OUT, 5),
            path(f'M{cx - s * 0.16},{cy + s * 0.95} Q{cx},{cy + s * 1.4} {cx + s * 0.16},{cy + s * 0.95} Z', SUN)]
    body += outlined([(S_path(f'M{cx - s * 0.4},{cy + s * 0.3} L{cx - s * 0.75},{cy + s} L{cx - s * 0.3},{cy + s * 0.9} Z', 10), BRICK),
                      (S_path(f'M{cx + s * 0.4},{cy + s * 0.3} L{cx + s * 0.75},{cy + s} L{cx + s * 0.3},{cy + s * 0.9} Z', 10), BRICK),
                      (S_path(f'M{cx},{cy - s * 1.2} C{cx + s * 0.6},{cy - s * 0.7} {cx + s * 0.5},{cy + s * 0.5} {cx + s * 0.35},{cy + s} '
                              f'L{cx - s * 0.35},{cy + s} C{cx - s * 0.5},{cy + s * 0.5} {cx - s * 0.6},{cy - s * 0.7} {cx},{cy - s * 1.2} Z'),
                       CREAM)], SW)
    body += [path(f'M{cx},{cy - s * 1.2} C{cx + s * 0.3},{cy - s * 1.0} {cx + s * 0.42},{cy - s * 0.8} {cx + s * 0.47},{cy - s * 0.6} '
                  f'L{cx - s * 0.47},{cy - s * 0.6} C{cx - s * 0.42},{cy - s * 0.8} {cx - s * 0.3},{cy - s * 1.0} {cx},{cy - s * 1.2} Z',
                  BRICK, OUT, 4),
             circle(cx, cy - s * 0.15, s * 0.25, BLUE, OUT, SW), circle(cx - s * 0.08, cy - s * 0.22, s * 0.08, WHITE, op=0.7),
             rect(cx - s * 0.06, cy + s * 0.3, s * 0.12, s * 0.7, 6, BRICK, OUT, 4)]
    return body


def planet(cx, cy, r, col, ring=None):
    body = []
    if ring:
        body.append(ellipse(cx, cy, r * 1.7, r * 0.45, None, OUT, 14))
        body.append(ellipse(cx, cy, r * 1.7, r * 0.45, None, ring, 8))
    body += [circle(cx, cy, r, col, OUT, SW), circle(cx - r * 0.3, cy - r * 0.3, r * 0.25, WHITE, op=0.25),
             circle(cx + r * 0.35, cy + r * 0.25, r * 0.18, OUT, op=0.15)]
    if ring:
        body.append(path(f'M{f(cx - r * 1.7)},{f(cy)} A{f(r * 1.7)},{f(r * 0.45)} 0 0 0 {f(cx + r * 1.7)},{f(cy)}', None, OUT, 14))
        body.append(path(f'M{f(cx - r * 1.7)},{f(cy)} A{f(r * 1.7)},{f(r * 0.45)} 0 0 0 {f(cx + r * 1.7)},{f(cy)}', None, ring, 8))
    return body


def puzzle6():
    defs = radgrad('space', [('0%', '#4A4FA0'), ('100%', NIGHT)], cx='50%', cy='40%', r='75%')
    body = [rect(0, 0, W, H, 0, 'url(#space)')]
    for i, (x, y) in enumerate([(60, 60), (300, 40), (460, 120), (700, 60), (900, 150), (120, 300), (560, 330), (880, 380),
                                (40, 500), (340, 470), (640, 560), (920, 620), (230, 650), (500, 690), (780, 300), (180, 180)]):
        r = 14 if i % 3 == 0 else 9
        body.append(poly(star_points(x, y, r, r * 0.45, 5), SUN, None))
    body += planet(780, 150, 90, VIOLET, ring=SUN)
    body += planet(140, 560, 110, '#FF9F43')
    body += planet(860, 560, 60, LEAF)
    body += [path('M160,70 A75,75 0 0 0 160,220 A95,95 0 0 1 160,70 Z', CREAM, OUT, SW)]  # the moon
    body += rocket(470, 340, 190)
    # a little alien friend waving from the green planet
    body += outlined([(S_circle(860, 470, 34), '#9BE36D'), (S_stroke([(846, 445), (836, 420)], 6), '#9BE36D'),
                      (S_stroke([(874, 445), (884, 420)], 6), '#9BE36D')], 5)
    body += [circle(836, 418, 7, PINK, OUT, 3), circle(884, 418, 7, PINK, OUT, 3), circle(860, 466, 11, WHITE, OUT, 3),
             circle(860, 466, 5, OUT), path('M848,484 Q860,494 872,484', None, OUT, 4)]
    sheet('puzzle6', body, defs)


# ---- the board, the side panel, a piece's edge, the background ----------------------------------

def board():
    # 1000 x 760: the picture's 960 x 720 with a wooden frame of 20 around it; the cells are marked.
    w, h, m = 1000, 760, 20
    body = [rect(2, 2, w - 4, h - 4, 34, WOOD, OUT, 4), rect(8, 8, w - 16, h * 0.1, 26, '#E8B27A'),
            rect(m, m, W, H, 10, CREAM, OUT, 3)]
    for c in range(1, 4):
        body.append(line(m + c * 240, m + 8, m + c * 240, m + H - 8, '#E6D3AE', 5))
    for r in range(1, 3):
        body.append(line(m + 8, m + r * 240, m + W - 8, m + r * 240, '#E6D3AE', 5))
    write(D, 'puzzle_board', svg(w, h, body))


def side_panel():
    w, h = 340, 860
    body = [rect(3, 3, w - 6, h - 6, 40, WOOD, OUT, 5), rect(10, 10, w - 20, 60, 30, '#E8B27A'),
            rect(3, h - 40, w - 6, 37, 20, WOOD_D, op=0.35)]
    for k in range(3):
        y = 40 + k * 270
        body.append(rect(40, y, 260, 260, 26, '#B8804A', op=0.45))
    write(D, 'puzzle_side', svg(w, h, body))


def piece_edge():
    # drawn over a piece in the panel: a soft rim, so a square of sky still reads as a piece to pick up
    s = 240
    r = 22
    frame = (f'M0,0 H{s} V{s} H0 Z M6,{6 + r} V{s - 6 - r} Q6,{s - 6} {6 + r},{s - 6} H{s - 6 - r} '
             f'Q{s - 6},{s - 6} {s - 6},{s - 6 - r} V{6 + r} Q{s - 6},6 {s - 6 - r},6 H{6 + r} Q6,6 6,{6 + r} Z')
    body = [path(frame, OUT, extra='fill-rule="evenodd"'), rect(10, 10, s - 20, s - 20, 17, None, WHITE, 4, op=0.6)]
    write(D, 'piece_edge', svg(s, s, body))


def background():
    w, h = 1920, 1080
    defs = lingrad('bg', [('0%', '#B9E4FF'), ('100%', '#FFF4DC')])
    body = [rect(0, 0, w, h, 0, 'url(#bg)')]
    for cx, cy, s in [(160, 120, 90), (1750, 90, 80), (980, 60, 60)]:
        body += cloud_shape(cx, cy, s, op=0.7, behind='#CDEBFA')
    # soft jigsaw dots in the corners, like a play mat
    for cx, cy, c in [(80, 1000, PINK), (200, 1040, SUN), (1840, 1000, VIOLET), (1720, 1045, LEAF)]:
        body.append(circle(cx, cy, 46, c, op=0.35))
    body.append(path('M0,980 C400,940 800,990 1200,975 C1500,960 1700,940 1920,960 L1920,1080 L0,1080 Z', '#F6E6C4'))
    write(D, 'puzzle_bg', svg(w, h, body, defs))


def build():
    puzzle1(); puzzle2(); puzzle3(); puzzle4(); puzzle5(); puzzle6()
    board(); side_panel(); piece_edge(); background()
