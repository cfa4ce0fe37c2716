"""Writes the two make-a-picture scene files from the shapes in picture.py: MakePicture (trace one of
six outlines along sixteen checkpoints) and DotToDot (a rocket of seventeen dots).

Run by tools/art/build.py. The checkpoints' and dots' places come from the outlines, so the scene
files, the outline sprites and the pictures always agree.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture  # noqa: E402

SHAPE_AT = [0, -0.2]  # where the shape stands (its centre)
VIEW_W = 15.0         # the scene's fixed 3:2 view: 15 x 10 units


def j(v):
    return json.dumps(v, separators=(', ', ': '))


def r(v):
    return [round(x, 3) for x in v]


def write(name, header, objects):
    lines = ['\n'.join('// ' + h if h else '//' for h in header.strip().split('\n')), '{', '  "objects": [']
    lines.append(',\n'.join(objects))
    lines += ['  ]', '}', '']
    picture.write_file('picture', name + '.scene.json', '\n'.join(lines))


def camera(aspect=True):
    # The tracing's handle sets the 3:2 view itself; the dot figure has no handle, so its file does.
    a = '"aspect": 1.5, ' if aspect else ''
    return ('    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],\n'
            f'     "components": [{{"type": "Camera", {a}"background": "#F7E3C0"}}]}}')


def manager(fields, shapes, pictures, outlines):
    return ('    {"name": "Manager", "tag": "Manager",\n'
            '     "components": [\n'
            '       {"type": "ShapeMakerManager",\n'
            f'        {fields}\n'
            '        "BG": "Canvas/BG", "Telescope": "Canvas/Telescope", "Hand": "Canvas/Hand",\n'
            '        "Home": "Canvas/Home", "Reload": "Canvas/Reload",\n'
            '        "SmallPs": "SmallPs", "FinalPs": "FinalPs", "DrawingHand": "Canvas/DrawingHand",\n'
            f'        "AllShapes": {j(shapes)},\n'
            f'        "AllShpesSps": {j(pictures)},\n'
            f'        "AllShpesOutlineSps": {j(outlines)}}}\n'
            '     ]}')


def particles():
    return ('    {"name": "SmallPs", "components": [\n'
            '      {"type": "ParticleSystem", "sprite": "star", "burst_count": 14, "lifetime": 0.9, "speed": 2.6,\n'
            '       "size": 0.45, "gravity": -3.0, "sorting_order": 130}]},\n'
            f'    {{"name": "FinalPs", "position": {j(SHAPE_AT)}, "components": [\n'
            '      {"type": "ParticleSystem", "sprite": "star", "burst_count": 80, "lifetime": 2.0, "speed": 6.5,\n'
            '       "size": 0.6, "gravity": -3.0, "sorting_order": 150}]}')


def reveal_animator():
    # The picture grows a little past its size while it fades in, then settles: over within 2.4 s,
    # before the manager fixes it at full opacity 3 s after it began.
    return ('{"type": "Animator", "enabled": false, "clip": {"name": "reveal", "animate_scale": true,'
            ' "animate_color": true, "loop": false, "keys": ['
            '{"time": 0, "scale": [0.8, 0.8, 1], "color": [1, 1, 1, 0]}, '
            '{"time": 1.6, "scale": [1.06, 1.06, 1], "color": [1, 1, 1, 1]}, '
            '{"time": 2.4, "scale": [1, 1, 1], "color": [1, 1, 1, 1]}]}}')


def canvas(reload_scene):
    # Reload, "once more", pulses from the start (out of sight until the end brings it in).
    return f'''    {{"name": "Canvas", "components": [{{"type": "Canvas", "size": [{VIEW_W}, 10]}}],
     "children": [
       {{"name": "Home", "position": [4.7, -6.8],
        "components": [
          {{"type": "RectTransform", "size": [1.5, 1.5]}},
          {{"type": "Image", "sprite": "button_home"}},
          {{"type": "Button", "on_click": [{{"target": "Manager", "op": "LoadSelectedLevel", "arg": "Main"}}]}},
          {{"type": "UIAnimator", "tweenProperties": [
            {{"tweenType": "position", "finalVector": [4.7, -3.9, 0], "time": 0.6, "animationType": "easeOutBack"}}]}}
        ]}},
       {{"name": "Reload", "position": [6.5, -6.8],
        "components": [
          {{"type": "RectTransform", "size": [1.5, 1.5]}},
          {{"type": "Image", "sprite": "button_reload"}},
          {{"type": "Button", "on_click": [{{"target": "Manager", "op": "LoadSelectedLevel", "arg": "{reload_scene}"}}]}},
          {{"type": "Animator", "clip": {{"name": "pulse", "animate_scale": true, "loop": true, "keys": [
            {{"time": 0, "scale": [1, 1, 1]}}, {{"time": 0.3, "scale": [1.1, 1.1, 1]}}, {{"time": 0.6, "scale": [1, 1, 1]}}]}}}},
          {{"type": "UIAnimator", "tweenProperties": [
            {{"tweenType": "position", "finalVector": [6.5, -3.9, 0], "waitInStart": 0.15, "time": 0.6,
             "animationType": "easeOutBack"}}]}}
        ]}},

       // The intro: a tap anywhere, or on the telescope, begins.
       {{"name": "BG",
        "components": [
          {{"type": "RectTransform", "size": [{VIEW_W}, 10]}},
          {{"type": "Image", "sprite": "intro_bg"}},
          {{"type": "Button", "pressed_tint": [1, 1, 1, 1], "on_click": [{{"target": "Manager", "op": "ShowImage"}}]}}
        ]}},
       {{"name": "Telescope", "position": [0, -0.9],
        "components": [
          {{"type": "RectTransform", "size": [3.6, 3.6]}},
          {{"type": "Image", "sprite": "telescope"}},
          {{"type": "Button", "on_click": [{{"target": "Manager", "op": "ShowImage"}}]}}
        ]}},
       // The fingertip (the pivot) rests on the telescope's eyepiece; the pulse shrinks it towards it.
       {{"name": "Hand", "position": [-1.05, -1.55],
        "components": [
          {{"type": "RectTransform", "size": [1.6, 1.6], "pivot": [0.115, 0.885]}},
          {{"type": "Image", "sprite": "hand", "raycast_target": false}}
        ]}},
       // Shows the first stroke once the drawing can begin, until the first press.
       {{"template": "common/HintHand", "name": "DrawingHand"}}
     ]}}'''


def make_picture():
    shapes = [(name, picture.checkpoints(fn())) for name, fn in picture.SHAPES]
    names = [n for n, _ in shapes]
    house = shapes[0][1]
    handle_at = [SHAPE_AT[0] + house[0][0], SHAPE_AT[1] + house[0][1]]
    objs = [camera(aspect=False)]
    objs.append(manager('"Path": "Path", "TapDrag": "tapDrag",', ['Shape'] + [f'Shape{k}' for k in range(1, 6)],
                        ['picture_' + n for n in names], ['outline_' + n for n in names]))
    objs.append('    {"name": "Table", "components": [{"type": "SpriteRenderer", "sprite": "picture_bg", "sorting_order": -100}]}')
    # The handle comes before the shape so that, on a tie of distance, a press finds it first.
    objs.append(f'''    // The crayon: its tip (the object's origin, child "Tip") is what reaches the checkpoints. Its box
    // is centred on the tip, so that it reaches as far on every side and never two checkpoints at
    // once; the crayon is drawn small enough that a finger on its middle is still inside the box.
    {{"name": "tapDrag", "position": {j(r(handle_at))},
     "components": [
       {{"type": "BoxCollider", "size": [0.9, 0.9, 1], "enabled": false}},
       {{"type": "Drag"}},
       {{"type": "LineRenderer", "width": 0.16, "color": [0.608, 0.42, 1, 1]}},
       {{"type": "Line", "firstLineRenderer": "tapDrag", "endingPointClaw": "tapDrag/Tip"}}
     ],
     "children": [
       {{"name": "Tip"}},
       {{"name": "Crayon", "scale": [0.8, 0.8, 1], "components": [
         {{"type": "SpriteRenderer", "sprite": "crayon", "sorting_order": 120}},
         {{"type": "Animator", "clip": {{"name": "pulse", "animate_scale": true, "loop": true, "keys": [
           {{"time": 0, "scale": [0.8, 0.8, 1]}}, {{"time": 0.3, "scale": [0.88, 0.88, 1]}}, {{"time": 0.6, "scale": [0.8, 0.8, 1]}}]}}}}
       ]}}
     ]}}''')
    def vias(pts, outline, i):
        # the outline's corners the drawn line passes before checkpoint i, as its children "Via"
        c = picture.corners_before(outline, pts)[i]
        x, y = pts[i]
        return ', '.join(f'{{"name": "Via", "position": {j(r([vx - x, vy - y]))}}}' for vx, vy in c)

    outlines = [fn() for _, fn in picture.SHAPES]
    cps = []
    for i, (x, y) in enumerate(house):
        over = ', "overrides": {".": {"BoxCollider": {"enabled": true}}}' if i == 0 else ''
        v = vias(house, outlines[0], i)
        kids = f', "children": [{v}]' if v else ''
        cps.append(f'       {{"template": "picture/Checkpoint", "name": "{i + 1}", "position": {j(r([x, y]))}{over}{kids}}}')
    objs.append(f'''    // The working shape: the house's outline, its sixteen checkpoints (only "1" can be reached at the
    // start) and the animation of the reveal.
    {{"name": "Shape", "position": {j(SHAPE_AT)},
     "components": [
       {{"type": "SpriteRenderer", "sprite": "outline_house", "sorting_order": 0}},
       {reveal_animator()}
     ],
     "children": [
''' + ',\n'.join(cps) + '\n     ]}')
    for k in range(1, 6):
        name, pts = shapes[k]
        def place(i, x, y):
            v = vias(pts, outlines[k], i)
            return f'{{"name": "{i + 1}", "position": {j(r([x, y]))}' + (f', "children": [{v}]' if v else '') + '}'
        kids = ', '.join(place(i, x, y) for i, (x, y) in enumerate(pts))
        objs.append(f'    // The places of the {name}\'s checkpoints.\n'
                    f'    {{"name": "Shape{k}", "active": false, "position": {j(SHAPE_AT)}, "children": [\n'
                    f'      {kids}]}}')
    objs.append('    {"name": "Path", "components": [\n'
                '      {"type": "LineRenderer", "width": 0.16, "color": [0.608, 0.42, 1, 1], "sorting_order": 95},\n'
                '      {"type": "Rope", "points": []}]}')
    objs.append(particles())
    objs.append(canvas('MakePicture'))
    write('MakePicture', '''
MakePicture: trace a shape. One of six outlines (house, star, fish, heart, car, tree) is chosen at
start; the house is the working shape's own layout, the other five are inactive templates whose
children give the places of the checkpoints "1" to "16". The intro (a night sky, a telescope that
swells every 4.3 s, a pulsing hand) covers everything until the child taps. The crayon "tapDrag"
can be taken 5 s after the start; it draws from checkpoint to checkpoint in order, and the
sixteenth closes the outline, brings Home and Reload and, 1 s later, the picture in colour.
Generated by tools/art/picture_scenes.py from the outlines in tools/art/picture.py: change them
there, then run tools/art/build.py.''', objs)


def dot_to_dot():
    dots = picture.rocket_dots()
    objs = [camera()]
    objs.append(manager('"SelectedShape": "Figure", "Path": "Lines",', ['Figure'], ['picture_rocket'], []))
    objs.append('    {"name": "Table", "components": [{"type": "SpriteRenderer", "sprite": "picture_bg", "sorting_order": -100}]}')
    items = []
    for i, (x, y) in enumerate(dots):
        over = {}
        if i == 0:
            over['.'] = {'BoxCollider': {'enabled': True}}
        if i <= 1:
            over['Marker'] = {'BoxCollider2D': {'enabled': True}}
        o = f', "overrides": {j(over)}' if over else ''
        items.append(f'       {{"template": "picture/Dot", "name": "Dot{i + 1}", "position": {j(r([x, y]))}{o}}}')
    objs.append(f'''    // The figure: seventeen dots in drawing order, the last on the first so that sixteen lines close
    // the rocket. Only the first dot can be pressed at the start, and only the first two markers meet.
    {{"name": "Figure", "position": {j(SHAPE_AT)},
     "components": [
       {{"type": "SpriteRenderer", "sorting_order": 0}},
       {reveal_animator()}
     ],
     "children": [
''' + ',\n'.join(items) + '\n     ]}')
    objs.append('    {"name": "Lines"}')
    objs.append(particles())
    objs.append(canvas('DotToDot'))
    write('DotToDot', '''
DotToDot: draw a rocket from dot to dot. The child presses the first dot and pulls a line from dot
to dot without lifting the finger; the next dot pulses. The seventeenth dot (on the first) closes
the figure: Home and Reload come in and, 1 s later, the rocket in colour. The intro is the one of
MakePicture.
Generated by tools/art/picture_scenes.py from the figure in tools/art/picture.py: change them
there, then run tools/art/build.py.''', objs)


def build():
    make_picture()
    dot_to_dot()
