#!/usr/bin/env python3
"""Tests of tools/pack_content.py on small made-up content.

    pack_content_test.py [--sox SOX] [--font TTF --font-licence FILE]
"""
import json
import math
import os
import struct
import sys
import tempfile
import unittest
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pack_content  # noqa: E402

OPTIONS = {'sox': '', 'font': '', 'font_licence': ''}


def write_wav(path, samples):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(b''.join(struct.pack('<h', s) for s in samples))


class Json(unittest.TestCase):
    def test_comments_and_spaces_go_and_every_token_stays(self):
        cases = [
            ('// a note\n{"a": [1, 2.50, -3e2], /* inline */ "b": "x // not a comment"}',
             '{"a":[1,2.50,-3e2],"b":"x // not a comment"}'),
            ('{"t": "she said \\"hi\\" /* here */", "n": null}\n', '{"t":"she said \\"hi\\" /* here */","n":null}'),
            ('{"t": "Grüße\\nzwei"}', '{"t":"Grüße\\nzwei"}'),
            # two values that only a space kept apart stay apart: the broken file stays broken
            ('[1 2]', '[1 2]'),
            ('{"a": true // end\n}', '{"a":true}'),
        ]
        for source, packed in cases:
            with self.subTest(source=source):
                self.assertEqual(pack_content.minify_json(source), packed)
        self.assertIsNone(pack_content.minify_json('{"a": 1 /* never closed'))


class Svg(unittest.TestCase):
    def test_what_the_rasteriser_never_reads_goes(self):
        source = ('<?xml version="1.0"?>\n<!-- drawn by hand -->\n<svg xmlns="http://www.w3.org/2000/svg"\n'
                  '     width="10"   height="10">\n  <title>a roof</title>\n  <metadata><x/></metadata>\n'
                  '  <polygon points="1,2   3,4 5,6" fill="#FFF" />\n  <rect x="1" y="1" width="2" height="2"/>\n'
                  '</svg>\n')
        self.assertEqual(pack_content.minify_svg(source),
                         '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">'
                         '<polygon points="1,2   3,4 5,6" fill="#FFF"/><rect x="1" y="1" width="2" height="2"/>'
                         '</svg>\n')


class Pack(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.tmp.name, 'src')
        self.out = os.path.join(self.tmp.name, 'out')
        os.makedirs(os.path.join(self.src, 'common', 'sounds'))
        os.makedirs(os.path.join(self.src, 'common', 'lang'))
        with open(os.path.join(self.src, 'home.scene.json'), 'w', encoding='utf-8') as f:
            f.write('// the home screen\n{"objects": [{"name": "Play", "text": "Spielen!"}]}\n')
        with open(os.path.join(self.src, 'common', 'lang', 'de.json'), 'w', encoding='utf-8') as f:
            f.write('{"gate": "Für Erwachsene: drücke die Zahl ½"}\n')
        with open(os.path.join(self.src, 'notes.md'), 'w', encoding='utf-8') as f:
            f.write('for the developers\n')
        tone = [int(12000 * math.sin(2 * math.pi * 440 * i / 44100)) for i in range(22050)]
        write_wav(os.path.join(self.src, 'common', 'sounds', 'tone.wav'), tone)
        write_wav(os.path.join(self.src, 'common', 'sounds', 'tick.wav'), tone[:40])

    def tearDown(self):
        self.tmp.cleanup()

    def test_the_packed_folder(self):
        args = [self.src, self.out]
        if OPTIONS['sox']:
            args += ['--sox', OPTIONS['sox']]
        if OPTIONS['font']:
            args += ['--font', OPTIONS['font'], '--font-licence', OPTIONS['font_licence']]
        self.assertEqual(pack_content.main(args), 0)
        files = sorted(os.path.relpath(os.path.join(r, f), self.out) for r, _, fs in os.walk(self.out) for f in fs)
        self.assertNotIn('notes.md', files)
        with open(os.path.join(self.out, 'home.scene.json'), encoding='utf-8') as f:
            self.assertEqual(json.load(f), {'objects': [{'name': 'Play', 'text': 'Spielen!'}]})

        if OPTIONS['sox']:
            # the half second of tone as Ogg, as long as it was; the tick, smaller as a WAV, stays one
            self.assertIn(os.path.join('common', 'sounds', 'tone.ogg'), files)
            self.assertNotIn(os.path.join('common', 'sounds', 'tone.wav'), files)
            self.assertIn(os.path.join('common', 'sounds', 'tick.wav'), files)

        if OPTIONS['font']:
            from fontTools.ttLib import TTFont
            fonts = os.path.join(self.out, pack_content.FONT_DIR)
            font = TTFont(os.path.join(fonts, pack_content.FONT_FILE))
            cmap = font.getBestCmap()
            for ch in 'Für Erwachsene: drücke die Zahl ½ Spielen! 0123456789~':
                self.assertIn(ord(ch), cmap, ch)
            self.assertNotIn(ord('é'), cmap)  # no text uses it
            original = TTFont(OPTIONS['font'])['name'].getDebugName(1)
            for record in font['name'].names:
                if record.nameID in (1, 3, 4, 6, 16, 17, 18, 21, 22):
                    self.assertNotIn(original, record.toUnicode())
            with open(os.path.join(fonts, pack_content.FONT_LICENCE_FILE), encoding='utf-8') as f:
                licence = f.read()
            with open(OPTIONS['font_licence'], encoding='utf-8') as f:
                self.assertIn(f.read(), licence)
            self.assertLess(os.path.getsize(os.path.join(fonts, pack_content.FONT_FILE)),
                            os.path.getsize(OPTIONS['font']) / 4)

    def test_a_failed_run_leaves_the_folder_it_had(self):
        self.assertEqual(pack_content.main([self.src, self.out]), 0)
        with open(os.path.join(self.src, 'home.scene.json'), 'w', encoding='utf-8') as f:
            f.write('{"objects": []}')
        with self.assertRaises(Exception):
            pack_content.main([self.src, self.out, '--font', '/nonexistent.ttf', '--font-licence', '/nonexistent'])
        with open(os.path.join(self.out, 'home.scene.json'), encoding='utf-8') as f:
            self.assertIn('Play', f.read())
        self.assertEqual([n for n in os.listdir(self.tmp.name) if n.startswith('.pack-')], [])


if __name__ == '__main__':
    args = sys.argv[1:]
    for key in ('sox', 'font', 'font-licence'):
        if '--' + key in args:
            i = args.index('--' + key)
            OPTIONS[key.replace('-', '_')] = args[i + 1]
            del args[i:i + 2]
    unittest.main(argv=[sys.argv[0]] + args)
