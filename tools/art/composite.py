import json, subprocess, sys
L = json.load(open('/tmp/art/layout.json'))['layout']
D = '/work/main/game/scenes/frame/sprites'
order = ['house_base','part_beam_bottom','part_post_left','part_post_right','part_post_mid_left','part_post_mid_right',
         'part_door_frame','part_window_left','part_window_right','part_beam_top','part_king_post','part_rafter_left','part_rafter_right']
args = []
for n in order:
    args += [f'{D}/{n}.svg', f'/tmp/art/png/{n}.png']
subprocess.run(['/tmp/art/svg2png'] + args, check=True, capture_output=True)
W, H = 800, 700
cmd = ['convert', '-size', f'{W}x{H}', 'xc:#8FD3FF']
for n in order:
    l = L[n]
    px = (l['x'] + 4) * 100 - l['w'] * 50
    py = (3.5 - l['y']) * 100 - l['h'] * 50
    cmd += [f'/tmp/art/png/{n}.png', '-geometry', f'+{round(px)}+{round(py)}', '-composite']
    if len(sys.argv) > 1 and sys.argv[1] == 'sil':
        pass
cmd += ['/tmp/art/composite.png']
subprocess.run(cmd, check=True)
# silhouettes sheet
sil = ['convert', '-size', f'{W}x{H}', 'xc:#8FD3FF']
for n in order:
    l = L[n]
    px = (l['x'] + 4) * 100 - l['w'] * 50
    py = (3.5 - l['y']) * 100 - l['h'] * 50
    sil += ['(', f'/tmp/art/png/{n}.png', '-fill', 'black', '-colorize', '100', '-channel', 'A', '-evaluate', 'multiply', '0.6', '+channel', ')',
            '-geometry', f'+{round(px)}+{round(py)}', '-composite']
sil += ['/tmp/art/silhouette.png']
subprocess.run(sil, check=True)
