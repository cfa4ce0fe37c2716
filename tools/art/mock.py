import json, subprocess
L = json.load(open('/tmp/art/layout.json'))['layout']
D = '/work/main/game/scenes/frame/sprites'
items = [('frame_bg', 0, 0), ('cloud', -4, 3.6), ('cloud', 3, 4.1), ('house_back2', 0, -1.0), ('house_back1', 0, -1.9), ('tree', -6.3, -1.0)]
order = ['house_base','part_beam_bottom','part_post_left','part_post_right','part_post_mid_left','part_post_mid_right',
         'part_door_frame','part_window_left','part_window_right','part_beam_top','part_king_post','part_rafter_left','part_rafter_right']
items += [(n, L[n]['x'], L[n]['y']) for n in order]
items += [('toolbox', -5.0, -3.8), ('parts_panel', 7.2, -0.2), ('hammer', 4.7, -2.6), ('nail', 4.2, -3.5), ('nail_driven', -2.95, -2.2),
          ('completion_bar_frame', 0, 4.4), ('completion_bar_fill', -0.3, 4.4)]
names = sorted(set(n for n, _, _ in items))
args = []
for n in names: args += [f'{D}/{n}.svg', f'/tmp/art/png/{n}.png']
subprocess.run(['/tmp/art/svg2png'] + args, check=True, capture_output=True)
cmd = ['convert', '-size', '1920x1080', 'xc:white']

for n, x, y in items:
    w, h = map(int, subprocess.run(['identify', '-format', '%w %h', f'/tmp/art/png/{n}.png'], capture_output=True, text=True).stdout.split())
    if n == 'completion_bar_fill':
        cmd += ['(', f'/tmp/art/png/{n}.png', '-resize', '60%x100%!', ')']; w = int(w * 0.6)
    else:
        cmd += [f'/tmp/art/png/{n}.png']
    cmd += ['-geometry', f'+{round(960 + x * 100 - w / 2)}+{round(540 - y * 100 - h / 2)}', '-composite']
cmd += ['-gravity', 'center', '-crop', '1778x1000+0+0', '+repage', '/tmp/art/mock.png']
subprocess.run(cmd, check=True)
