"""Tiny helpers for writing nanosvg-friendly SVG sprites, and where the generators write.

Every generator names its folders relative to the scenes tree ('common/sprites', 'exterior', ...);
tools/art/build.py sets OUT_ROOT to the tree being written before it runs them."""
import json, math, os

OUT_ROOT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                        'game', 'scenes')

OUT = '#3B2A1A'
SKY = '#8FD3FF'; GRASS = '#7BC96F'; WOOD = '#D9A066'; WOOD_D = '#A86A3D'
BRICK = '#E0664A'; ROOF = '#C94F3D'; SUN = '#FFD23F'; LEAF = '#4CAF50'
PINK = '#FF8FB1'; BLUE = '#3D8BFF'; VIOLET = '#9B6BFF'; CREAM = '#FFF4DC'
WHITE = '#FFFFFF'


def f(v):
    s = f"{v:.2f}".rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


def P(points):
    return ' '.join(f"{f(x)},{f(y)}" for x, y in points)


def attrs(fill=None, stroke=None, sw=None, op=None, extra=''):
    a = []
    a.append(f'fill="{fill}"' if fill else 'fill="none"')
    if stroke:
        a.append(f'stroke="{stroke}" stroke-width="{f(sw)}" stroke-linejoin="round" stroke-linecap="round"')
    if op is not None:
        a.append(f'opacity="{f(op)}"')
    if extra:
        a.append(extra)
    return ' '.join(a)


def rect(x, y, w, h, rx=0, fill=None, stroke=None, sw=None, op=None, extra=''):
    r = f' rx="{f(rx)}" ry="{f(rx)}"' if rx else ''
    return f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{r} {attrs(fill, stroke, sw, op, extra)}/>'


def circle(cx, cy, r, fill=None, stroke=None, sw=None, op=None, extra=''):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {attrs(fill, stroke, sw, op, extra)}/>'


def ellipse(cx, cy, rx, ry, fill=None, stroke=None, sw=None, op=None, extra=''):
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" {attrs(fill, stroke, sw, op, extra)}/>'


def poly(points, fill=None, stroke=None, sw=None, op=None, extra=''):
    return f'<polygon points="{P(points)}" {attrs(fill, stroke, sw, op, extra)}/>'


def pline(points, stroke, sw, op=None, extra=''):
    return f'<polyline points="{P(points)}" {attrs(None, stroke, sw, op, extra)}/>'


def line(x1, y1, x2, y2, stroke, sw, op=None):
    return f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" {attrs(None, stroke, sw, op)}/>'


def path(d, fill=None, stroke=None, sw=None, op=None, extra=''):
    return f'<path d="{d}" {attrs(fill, stroke, sw, op, extra)}/>'


def g(body, transform=None, op=None):
    t = f' transform="{transform}"' if transform else ''
    o = f' opacity="{f(op)}"' if op is not None else ''
    return f'<g{t}{o}>' + ''.join(body if isinstance(body, list) else [body]) + '</g>'


def lingrad(id_, stops, x1='0%', y1='0%', x2='0%', y2='100%'):
    s = ''.join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{f(a)}"' if a is not None else '') + '/>'
                for o, c, a in [(st + (None,))[:3] for st in stops])
    return f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def radgrad(id_, stops, cx='50%', cy='50%', r='50%'):
    s = ''.join(f'<stop offset="{o}" stop-color="{c}"' + (f' stop-opacity="{f(a)}"' if a is not None else '') + '/>'
                for o, c, a in [(st + (None,))[:3] for st in stops])
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}" fx="{cx}" fy="{cy}">{s}</radialGradient>'


def svg(w, h, body, defs='', top=0):
    """top: the y of the picture's top edge, for art drawn a little above 0."""
    d = f'<defs>{defs}</defs>' if defs else ''
    inner = '\n'.join(body if isinstance(body, list) else [body])
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(w)}" height="{f(h)}" '
            f'viewBox="0 {f(top)} {f(w)} {f(h)}">\n{d}\n{inner}\n</svg>\n')


on_write = None  # build.py's note of every file written: called with its path in the scenes tree


def write_file(folder, filename, text):
    """writes OUT_ROOT/folder/filename; folder is relative to the scenes tree."""
    d = os.path.join(OUT_ROOT, folder)
    os.makedirs(d, exist_ok=True)
    if on_write:
        on_write(os.path.join(folder, filename).replace(os.sep, '/'))
    with open(os.path.join(d, filename), 'w', newline='\n') as fh:
        fh.write(text)


def write(folder, name, text):
    write_file(folder, name + '.svg', text)


def json_text(v, width=110, indent=0, lead=0):
    """v as JSON that reads like a hand-written scene file: a list or object that fits in the line
    stays on one line, a longer one gets one item a line, each level indented by two spaces.
    lead: how much of the line is already taken (the key in front of v)."""
    one = json.dumps(v, separators=(', ', ': '))
    if indent + lead + len(one) <= width or not isinstance(v, (dict, list)) or not v:
        return one
    pad = ' ' * (indent + 2)
    if isinstance(v, dict):
        items = [pad + json.dumps(k) + ': ' + json_text(x, width, indent + 2, len(json.dumps(k)) + 2)
                 for k, x in v.items()]
        return '{\n' + ',\n'.join(items) + '\n' + ' ' * indent + '}'
    items = [pad + json_text(x, width, indent + 2) for x in v]
    return '[\n' + ',\n'.join(items) + '\n' + ' ' * indent + ']'


# --- shapes that can be drawn twice: once fat in the outline colour, once in their own fill ---
# each shape: a function (fill, stroke, sw) -> svg string

def outlined(shapes, sw):
    """shapes: list of (maker, fill). Returns outline pass + fill pass, giving one outline around the union."""
    out = [m(OUT, OUT, 2 * sw) for m, fl in shapes]
    fills = [m(fl, None, None) for m, fl in shapes]
    return out + fills


def S_rect(x, y, w, h, rx=0):
    return lambda fl, st, sw: rect(x, y, w, h, rx, fl, st, sw)


def S_circle(cx, cy, r):
    return lambda fl, st, sw: circle(cx, cy, r, fl, st, sw)


def S_ellipse(cx, cy, rx, ry):
    return lambda fl, st, sw: ellipse(cx, cy, rx, ry, fl, st, sw)


def S_poly(points, round_=0):
    """polygon; round_ > 0 rounds its corners by stroking it in its own colour."""
    def m(fl, st, sw):
        if st:
            return poly(points, fl, st, sw + round_)
        if round_:
            return poly(points, fl, fl, round_)
        return poly(points, fl)
    return m


def S_path(d, round_=0):
    def m(fl, st, sw):
        if st:
            return path(d, fl, st, sw + round_)
        if round_:
            return path(d, fl, fl, round_)
        return path(d, fl)
    return m


def S_stroke(points, width):
    """a thick round-capped polyline (a 'stroke' shape)."""
    def m(fl, st, sw):
        if st:
            return pline(points, st, width + sw)
        return pline(points, fl, width)
    return m


def S_arc(d, width):
    def m(fl, st, sw):
        if st:
            return path(d, None, st, width + sw)
        return path(d, None, fl, width)
    return m


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def blob(cx, cy, rx, ry, n, bump, seed_phase=0.0):
    """a cloud/bush outline: n round bumps around an ellipse, as a path of arcs."""
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + seed_phase
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    d = f'M{f(pts[0][0])},{f(pts[0][1])} '
    for i in range(n):
        x2, y2 = pts[(i + 1) % n]
        d += f'A{f(bump)},{f(bump)} 0 0 1 {f(x2)},{f(y2)} '
    return d + 'Z'


def mix(c1, c2, t):
    """blend two #rrggbb colours: t=0 -> c1, t=1 -> c2"""
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return '#' + ''.join(f'{round(x + (y - x) * t):02X}' for x, y in zip(a, b))
