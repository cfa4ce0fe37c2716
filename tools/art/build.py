#!/usr/bin/env python3
"""Writes every generated sprite, sheet and scene file of the game.

    tools/art/build.py [OUT]     regenerate into OUT, a scenes tree laid out as game/scenes
                                 (default: game/scenes of this checkout)
    tools/art/build.py --check [TREE]
                                 regenerate into a temporary folder and compare with TREE
                                 (default game/scenes): lists every file that differs or is
                                 missing, with the generator that writes it, and fails if there is one
    tools/art/build.py --list    the files it writes and their generators
    -v                           also print the figures the generators measure (the hand's fingertip,
                                 the hammer's pivot, the frame's layout, the checkpoints)

Paths are relative to the repository; only python3 is needed. The generated files are committed:
change a generator, run this, and commit the generator with what it wrote. Files of the scenes tree
that no generator writes (the hand-written scene files and templates, a few hand-drawn sprites,
the sounds) are left alone.
"""
import filecmp
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SCENES = os.path.join(REPO, 'game', 'scenes')
sys.path.insert(0, HERE)

import svglib  # noqa: E402

# the generators, in the order they run; each has a build() that writes through svglib.write_file
GENERATORS = ['common', 'scenes', 'photos', 'frame', 'framemisc', 'exterior', 'exterior_scene',
              'interior', 'picture', 'picture_scenes', 'puzzle']


def build(out):
    """writes everything into the scenes tree out; returns {relative path: generator file} and the
    generators' figures."""
    written, figures = {}, {}
    current = [None]

    def record(rel):
        if rel in written and written[rel] != current[0]:
            raise SystemExit(f'build.py: {rel} is written by both {written[rel]} and {current[0]}')
        written[rel] = current[0]

    svglib.OUT_ROOT = os.path.abspath(out)
    svglib.on_write = record
    try:
        for name in GENERATORS:
            current[0] = f'tools/art/{name}.py'
            module = __import__(name)
            result = module.build()
            if result:
                figures[name] = result
    finally:
        svglib.on_write = None
    return written, figures


def stamps(roots):
    return {os.path.join(d, n): os.stat(os.path.join(d, n)).st_mtime_ns
            for root in roots for d, _, names in os.walk(root) for n in names}


def check(tree=SCENES):
    """regenerates into a temporary folder; returns the problems found against tree."""
    watched = {SCENES, os.path.abspath(tree)}
    before = stamps(watched)
    shown = 'game/scenes' if os.path.abspath(tree) == SCENES else tree
    with tempfile.TemporaryDirectory(prefix='hh-art-') as tmp:
        written, _ = build(tmp)
        problems = [f'{os.path.relpath(p, REPO)}: written into the tree by a generator that was told to write '
                    'elsewhere (every file goes through svglib.write_file)'
                    for p, t in stamps(watched).items() if before.get(p) != t]
        for rel in sorted(written):
            committed = os.path.join(tree, rel)
            gen = written[rel]
            if not os.path.exists(committed):
                problems.append(f'{shown}/{rel}: missing from the tree, but {gen} writes it')
            elif not filecmp.cmp(committed, os.path.join(tmp, rel), shallow=False):
                problems.append(f'{shown}/{rel}: differs from what {gen} writes')
    return written, problems


def main(argv):
    verbose = '-v' in argv
    args = [a for a in argv if a != '-v']
    if args and args[0] == '--check' and len(args) <= 2:
        written, problems = check(*args[1:])
        if problems:
            print('\n'.join(problems))
            print(f'\n{len(problems)} generated file(s) out of date. A generated file is changed through its '
                  'generator: edit the generator named above, run\n    python3 tools/art/build.py\n'
                  'and commit the generator together with the files it writes.')
            return 1
        print(f'build.py: all {len(written)} generated files match their generators')
        return 0
    if args and args[0] == '--list':
        with tempfile.TemporaryDirectory(prefix='hh-art-') as tmp:
            written, _ = build(tmp)
        for rel in sorted(written):
            print(f'{rel}\t{written[rel]}')
        return 0
    if len(args) > 1 or (args and args[0].startswith('-')):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = args[0] if args else SCENES
    written, figures = build(out)
    print(f'build.py: wrote {len(written)} files into {out}')
    if verbose:
        for name, result in figures.items():
            print(f'{name}: {json.dumps(result)}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
