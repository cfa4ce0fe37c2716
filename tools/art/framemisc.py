"""The house frame scene's tools and garden: nails, hammer, toolbox, tree, houses behind, cloud, the
background, the parts tray; and the completion bar every house scene shows. Writes frame/sprites and
common/sprites; run by tools/art/build.py."""
from svglib import *
from common import cloud_shape, wood_board_panel, bar, hammer_body, grain_v, grain_h

D = 'frame/sprites'
STEEL, STEEL_D = '#C8CCD4', '#8E96A3'
LEAF_D = '#3A9440'


def nail():
    sw = 2.6
    parts = [(S_rect(10.5, 9, 9, 41, 2), STEEL), (S_poly([(10.5, 48), (19.5, 48), (15, 55)], 1.5), STEEL),
             (S_rect(3, 3, 24, 9, 4.5), STEEL)]
    body = outlined(parts, sw)
    body += [rect(16.5, 13, 3, 38, 1.5, STEEL_D), rect(12, 14, 2.2, 32, 1.1, WHITE, op=0.7),
             rect(3, 3, 24, 9, 4.5, None, OUT, sw * 0.7), rect(6, 4.8, 12, 2.4, 1.2, WHITE, op=0.7)]
    write(D, 'nail', svg(30, 60, body))


def nail_driven():
    sw = 2.4
    body = [ellipse(15, 8.5, 13, 5.5, OUT, op=0.25),
            rect(2.5, 2.5, 25, 9.5, 4.75, STEEL, OUT, sw),
            rect(4, 7.6, 22, 3.2, 1.6, STEEL_D),
            rect(6, 4.2, 11, 2.4, 1.2, WHITE, op=0.75)]
    write(D, 'nail_driven', svg(30, 15, body))


def hammer():
    W, H = 100, 160
    body = hammer_body(53, 9, 144, 4.0)
    write(D, 'hammer', svg(W, H, body))
    # striking face: the left end of the head
    face_px = (53 - 144 * 0.56 * 0.56, 9 + 144 * 0.22 * 0.5)
    return W, H, face_px


def toolbox():
    W, H = 200, 120
    sw = 4
    body = []
    # tools peeking out behind the lid: a ruler and a screwdriver
    body += outlined([(S_rect(30, 8, 22, 60, 3), SUN)], sw)
    for i in range(5):
        body.append(line(30 + 4, 14 + i * 9, 30 + 11 + (i % 2) * 5, 14 + i * 9, OUT, 2.2))
    body += outlined([(S_rect(140, 7, 8, 37, 3), STEEL), (S_rect(134, 22, 20, 40, 8), BLUE)], sw)
    body.append(rect(138, 26, 4, 24, 2, WHITE, op=0.4))
    # handle
    body.append(path('M62,44 L62,26 Q62,18 70,18 L130,18 Q138,18 138,26 L138,44', None, OUT, 14))
    body.append(path('M62,44 L62,26 Q62,18 70,18 L130,18 Q138,18 138,26 L138,44', None, '#8E96A3', 6))
    # box
    body += outlined([(S_rect(8, 40, 184, 74, 12), BRICK)], sw)
    body += [rect(8, 96, 184, 18, 10, '#B5432E'), rect(8, 40, 184, 24, 12, ROOF),
             rect(8, 56, 184, 8, 0, ROOF),
             line(8, 64, 192, 64, OUT, 3),
             rect(20, 44, 70, 6, 3, WHITE, op=0.35),
             rect(88, 56, 24, 20, 5, SUN, OUT, 3), circle(100, 67, 3, OUT),
             rect(8, 40, 184, 74, 12, None, OUT, sw)]
    write(D, 'toolbox', svg(W, H, body))


def tree():
    W, H = 300, 450
    sw = 6
    puffs = [(150, 105, 88), (78, 170, 68), (222, 170, 68), (105, 240, 66), (195, 240, 66), (150, 200, 80)]
    trunk = [(S_path('M122,440 Q130,380 128,270 L172,270 Q170,380 178,440 Q150,446 122,440 Z', 4), WOOD_D)]
    body = outlined(trunk + [(S_circle(x, y, r), LEAF) for x, y, r in puffs], sw)
    body += [path('M122,440 Q130,380 128,270 L172,270 Q170,380 178,440 Q150,446 122,440 Z', WOOD_D),
             path('M160,300 Q163,360 167,430', None, '#7E4E2B', 5),
             path('M140,330 Q139,370 137,410', None, '#7E4E2B', 4)]
    # canopy: shade puffs at the bottom, then the lit part, then a highlight
    for x, y, r in puffs:
        body.append(circle(x, y, r, LEAF_D))
    for x, y, r in puffs:
        body.append(circle(x - r * 0.06, y - r * 0.12, r * 0.86, LEAF))
    body += [ellipse(108, 80, 34, 20, WHITE, op=0.3, extra='transform="rotate(-30 108 80)"')]
    for x, y in [(95, 150), (205, 135), (160, 235), (60, 200)]:
        body += [circle(x, y, 12, ROOF, OUT, 3.5), ellipse(x - 4, y - 4, 4, 3, WHITE, op=0.6)]
    write(D, 'tree', svg(W, H, body))


def hedge():
    W, H = 800, 300
    sw = 4
    bumps = [(84 + i * 79, 122 + (i % 2) * 16, 76 - (i % 3) * 5) for i in range(9)]
    parts = [(S_rect(8, 130, 784, 162, 10), '#5DB85A')] + [(S_circle(x, y, r), '#5DB85A') for x, y, r in bumps]
    body = outlined(parts, sw)
    body.append(rect(8, 226, 784, 66, 30, '#4CA64A'))
    for x, y, r in bumps:
        body.append(ellipse(x - r * 0.25, y - r * 0.4, r * 0.38, r * 0.2, '#72C76E'))
    for x, y, r in bumps[::2]:
        fx, fy = x + r * 0.3, y + r * 0.75
        for k in range(5):
            a = math.radians(k * 72 - 90)
            body.append(circle(fx + 8 * math.cos(a), fy + 8 * math.sin(a), 6.5, PINK, OUT, 2.2))
        body.append(circle(fx, fy, 5.5, SUN, OUT, 2.2))
    write(D, 'house_back1', svg(W, H, body))


def hill_fence():
    W, H = 800, 300
    sw = 4
    hill = 'M4,296 C20,170 180,72 400,68 S780,170 796,296 Z'
    body = [path(hill, '#A6DC96'), path(hill.replace(' Z', ''), None, OUT, sw),
            path('M150,118 C230,92 320,84 400,86', None, '#BCE6AE', 12)]
    # a white picket fence along the hill
    rail_y = 178
    pickets = []
    for i in range(14):
        x = 66 + i * 48
        pickets.append((S_poly([(x, rail_y + 90), (x, rail_y - 10), (x + 12, rail_y - 26), (x + 24, rail_y - 10),
                                (x + 24, rail_y + 90)], 4), CREAM))
    rails = [(S_rect(56, rail_y + 6, 688, 16, 6), CREAM), (S_rect(56, rail_y + 50, 688, 16, 6), CREAM)]
    body += outlined(rails, sw * 0.8)
    body += outlined(pickets, sw * 0.8)
    for i in range(14):
        x = 66 + i * 48
        body.append(rect(x + 16, rail_y - 8, 6, 96, 0, '#E8D7B6'))
    body.append(path('M40,262 C200,252 600,252 760,262 L790,296 L10,296 Z', '#97D486'))
    write(D, 'house_back2', svg(W, H, body))


def cloud():
    W, H = 250, 120
    body = cloud_shape(125, 73, 88)
    write(D, 'cloud', svg(W, H, body))


def frame_bg():
    W, H = 1920, 1080
    defs = lingrad('sky', [('0%', SKY), ('70%', '#D4EEFC')]) + \
        lingrad('grass', [('0%', '#86CF79'), ('100%', '#6FBF63')])
    body = [rect(0, 0, W, H, 0, 'url(#sky)'),
            circle(250, 170, 130, '#D2EFFE'),
            circle(250, 170, 88, SUN), ellipse(222, 140, 34, 20, '#FFE98A', extra='transform="rotate(-35 222 140)"'),
            path('M0,650 C200,560 420,540 640,590 S960,640 1180,570 S1620,520 1920,610 L1920,1080 L0,1080 Z', '#B9E3A9'),
            path('M0,725 C300,660 600,660 960,705 S1620,680 1920,715 L1920,1080 L0,1080 Z', '#A2D78F'),
            path('M0,775 C480,735 1440,735 1920,775 L1920,1080 L0,1080 Z', 'url(#grass)'),
            ellipse(960, 872, 610, 74, '#C7B37F'),
            ellipse(960, 866, 585, 60, '#E0C995'),
            ellipse(860, 850, 300, 16, '#EBD7A9')]
    write(D, 'frame_bg', svg(W, H, body, defs))


def build():
    """the frame scene's tools and garden; returns the hammer's size and pivot (px)."""
    nail(); nail_driven()
    pivot = hammer()
    toolbox(); tree(); hedge(); hill_fence(); cloud(); frame_bg()
    wood_board_panel(300, 850, D, 'parts_panel', cells=4)
    bar(200, 45, 'common/sprites', 'completion_bar_frame', 'completion_bar_fill', 181, 29)
    return {'hammer w, h, pivot': pivot}
