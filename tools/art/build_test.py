#!/usr/bin/env python3
"""The art check on a tree of its own: a fresh build passes, and a hand-edited file, a missing one
and a generator that writes into the tree past OUT each fail with the file and the generator named."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, 'build.py')


def run(*args):
    p = subprocess.run([sys.executable, BUILD, *args], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


class ArtCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='hh-art-test-')
        self.tree = os.path.join(self.tmp, 'scenes')
        code, out = run(self.tree)
        self.assertEqual(code, 0, out)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_a_fresh_build_matches(self):
        code, out = run('--check', self.tree)
        self.assertEqual(code, 0, out)
        self.assertIn('generated files match', out)

    def test_an_edited_and_a_missing_file_are_named_with_their_generators(self):
        with open(os.path.join(self.tree, 'exterior', 'HouseExterior.scene.json'), 'a') as fh:
            fh.write(' ')
        os.remove(os.path.join(self.tree, 'common', 'sprites', 'title.svg'))
        code, out = run('--check', self.tree)
        self.assertEqual(code, 1, out)
        problems = [line for line in out.splitlines() if line.startswith(self.tree)]
        self.assertEqual(problems, [
            f'{self.tree}/common/sprites/title.svg: missing from the tree, but tools/art/common.py writes it',
            f'{self.tree}/exterior/HouseExterior.scene.json: differs from what tools/art/exterior_scene.py writes',
        ])
        self.assertIn('python3 tools/art/build.py', out)

    def test_a_generator_writing_into_the_tree_itself_is_caught(self):
        # a copy of the generators whose puzzle art goes to the checked tree whatever OUT says
        tools = os.path.join(self.tmp, 'tools', 'art')
        shutil.copytree(HERE, tools, ignore=shutil.ignore_patterns('__pycache__'))
        path = os.path.join(tools, 'puzzle.py')
        with open(path) as fh:
            text = fh.read()
        text = text.replace("D = 'puzzle/sprites'", f"D = {os.path.join(self.tree, 'puzzle', 'sprites')!r}")
        with open(path, 'w') as fh:
            fh.write(text)
        p = subprocess.run([sys.executable, os.path.join(tools, 'build.py'), '--check', self.tree],
                           capture_output=True, text=True)
        self.assertEqual(p.returncode, 1, p.stdout)
        self.assertIn('puzzle1.svg: written into the tree by a generator', p.stdout)


if __name__ == '__main__':
    unittest.main()
