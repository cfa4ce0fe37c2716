"""The home screen's house pictures: the small wooden frame that hangs beside the house, the
gallery's board, its big arrows and the dots that say which picture shows.

Writes home/sprites; run by tools/art/build.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from svglib import *  # noqa: E402,F401

D = 'home/sprites'


def frame(name, w, h, border, col, shade, inner):
    """a wooden picture frame: shade, face, a highlight along the top, the opening for the picture,
    the outline; the picture is drawn over the opening by the scene."""
    sw = max(3.0, border * 0.12)
    r = border * 0.55
    body = [
        rect(sw, sw, w - 2 * sw, h - 2 * sw, r, shade),
        rect(sw, sw, w - 2 * sw, h - 2 * sw - border * 0.18, r, col),
        rect(border * 0.6, sw + border * 0.18, w - border * 1.2, border * 0.2, border * 0.1, WHITE, op=0.3),
        rect(border - sw * 0.5, border - sw * 0.5, w - 2 * border + sw, h - 2 * border + sw, r * 0.3, inner,
             OUT, sw),
        rect(sw, sw, w - 2 * sw, h - 2 * sw, r, None, OUT, sw),
    ]
    return body


def photo_frame():
    # A 16:9 opening (the picture's own shape, 248 x 140) in a border of 26.
    w, h, b = 300, 192, 26
    body = frame('photo_frame', w, h, b, WOOD, WOOD_D, CREAM)
    write(D, 'photo_frame', svg(w, h, body))


def gallery_board():
    # A 16:9 opening of 1280 x 720.
    w, h, b = 1380, 820, 50
    body = frame('gallery_board', w, h, b, WOOD, WOOD_D, CREAM)
    write(D, 'gallery_board', svg(w, h, body))


def arrow(name, left):
    s = 180
    c = s / 2
    sw = max(3.0, s * 0.035)
    r = c - sw / 2 - 1.0
    k = r * 0.5
    body = [
        circle(c, c, r, '#E0A91C'),
        circle(c, c - r * 0.06, r * 0.92, SUN),
        ellipse(c - r * 0.32, c - r * 0.5, r * 0.36, r * 0.18, WHITE, op=0.35,
                extra=f'transform="rotate(-30 {f(c - r * 0.32)} {f(c - r * 0.5)})"'),
        circle(c, c, r, None, OUT, sw),
    ]
    d = -1 if left else 1
    tip = (c + d * k * 1.05, c)
    pts = [(c - d * k * 0.75, c - k * 0.42), (c + d * k * 0.05, c - k * 0.42), (c + d * k * 0.05, c - k * 0.95),
           tip, (c + d * k * 0.05, c + k * 0.95), (c + d * k * 0.05, c + k * 0.42), (c - d * k * 0.75, c + k * 0.42)]
    body += outlined([(S_poly(pts, r * 0.12), CREAM)], sw)
    write(D, name, svg(s, s, body))


def dot(name, col):
    s = 60
    body = [circle(s / 2, s / 2, s / 2 - 4, col, OUT, 3.5)]
    write(D, name, svg(s, s, body))


def build():
    photo_frame()
    gallery_board()
    arrow('gallery_prev', True)
    arrow('gallery_next', False)
    dot('gallery_dot', CREAM)
    dot('gallery_dot_on', SUN)
