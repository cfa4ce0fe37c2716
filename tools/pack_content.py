#!/usr/bin/env python3
"""Writes the game's content as it ships: the same scenes, sprites and sounds in fewer bytes.

    pack_content.py SOURCE OUTPUT [--sox SOX] [--ogg-quality Q] [--font TTF --font-licence FILE]

- Scene, template, sheet and language files (JSON with comments): the comments and the spaces
  between tokens go; every token stays as written, so the game reads the same numbers and texts.
- SVG sprites: comments, the XML declaration, metadata, titles and descriptions, and the spaces
  between tags and inside tags go; attribute values stay as written.
- WAV sounds become Ogg Vorbis (sox, quality Q; 6 by default, about 192 kbit/s for stereo music,
  which listeners cannot tell from the original). The game finds sounds by stem, so nothing refers
  to the change. A clip so short that its Ogg would be larger stays a WAV.
- The font: only the glyphs of the characters that the content's texts use (every string of every
  JSON file, the language files included) and printable ASCII (numbers and the texts that code
  writes), made with fontTools. The font's licence reserves its name, so the subset is renamed; the
  licence ships beside it as the licence asks.
- Markdown notes are left out; any other file is copied as it is.

The output folder is written whole and swapped in at the end: a failed run leaves the old one.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

FONT_FAMILY = 'Hammerhouse Letters'
FONT_FILE = 'HammerhouseLetters-Regular.ttf'
FONT_LICENCE_FILE = 'HammerhouseLetters-LICENSE.txt'
FONT_DIR = os.path.join('common', 'fonts')

STRUCTURAL = set('{}[]:,')


def minify_json(text):
    """Comments and whitespace out of JSON with comments; tokens kept byte for byte.

    Two tokens that only whitespace kept apart keep one space between them, so a broken file stays
    exactly as broken (the game reports it the same way)."""
    out = []
    i, n = 0, len(text)
    pending_space = False
    while i < n:
        c = text[i]
        if c in ' \t\r\n':
            pending_space = True
            i += 1
            continue
        if text.startswith('//', i):
            end = text.find('\n', i)
            i = n if end < 0 else end
            pending_space = True
            continue
        if text.startswith('/*', i):
            end = text.find('*/', i + 2)
            if end < 0:  # an unclosed comment: the file is broken, keep it whole
                return None
            i = end + 2
            pending_space = True
            continue
        if pending_space and out and out[-1][-1] not in STRUCTURAL and c not in STRUCTURAL:
            out.append(' ')
        pending_space = False
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def strings_in(value, found):
    """Every string value (not the keys) of parsed JSON, added to found."""
    if isinstance(value, str):
        found.add(value)
    elif isinstance(value, list):
        for v in value:
            strings_in(v, found)
    elif isinstance(value, dict):
        for v in value.values():
            strings_in(v, found)


_TAG = re.compile(r'<[^>]*>')
_DROPPED_ELEMENTS = re.compile(r'<(metadata|title|desc)\b[^>]*?(/>|>.*?</\1\s*>)', re.S)


def _tight_tag(tag):
    """Whitespace runs outside quoted values become one space; none before the closing mark."""
    out = []
    quote = None
    space = False
    for ch in tag:
        if quote:
            out.append(ch)
            if ch == quote:
                quote = None
            continue
        if ch in ' \t\r\n':
            space = True
            continue
        if space and ch not in '/>' and out and out[-1] not in '<':
            out.append(' ')
        space = False
        if ch in '"\'':
            quote = ch
        out.append(ch)
    return ''.join(out)


def minify_svg(text):
    text = re.sub(r'<!--.*?-->', '', text, flags=re.S)
    text = re.sub(r'<\?xml.*?\?>', '', text, flags=re.S)
    text = _DROPPED_ELEMENTS.sub('', text)
    text = re.sub(r'>\s+<', '><', text)
    text = _TAG.sub(lambda m: _tight_tag(m.group(0)), text)
    return text.strip() + '\n'


def wav_to_ogg(sox, src, dst, quality):
    """True when dst holds the clip as Ogg Vorbis with the same number of samples."""
    result = subprocess.run([sox, src, '-C', str(quality), dst], capture_output=True, text=True)
    if result.returncode != 0:
        print(f'pack_content: sox cannot write {dst}: {result.stderr.strip()}', file=sys.stderr)
        return False

    def samples(f):
        r = subprocess.run([sox, '--i', '-s', f], capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else None

    if samples(src) is None or samples(src) != samples(dst):
        print(f'pack_content: {dst} does not last as long as {src}; the WAV ships', file=sys.stderr)
        return False
    return True


def subset_font(font_file, licence_file, chars, out_dir):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    options = subset.Options()
    options.layout_features = ['*']  # kerning and every substitution the shaper may ask for
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.notdef_outline = True
    options.hinting = True
    options.drop_tables += ['Silf', 'Glat', 'Gloc', 'Feat', 'Sill']  # Graphite's: SDL_ttf never reads them
    font = TTFont(font_file)
    original_family = font['name'].getDebugName(1) or ''
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)

    # A modified font may not carry the reserved name: every name a system shows becomes ours.
    names = font['name']
    for record in list(names.names):
        nid = record.nameID
        if nid in (10, 19):  # the original's description and sample text
            names.removeNames(nameID=nid)
        elif nid in (1, 4, 16, 18, 21):
            style = 'Regular'
            names.setName(FONT_FAMILY if nid in (1, 16, 21) else f'{FONT_FAMILY} {style}', nid,
                          record.platformID, record.platEncID, record.langID)
        elif nid == 17 or nid == 22:
            names.setName('Regular', nid, record.platformID, record.platEncID, record.langID)
        elif nid == 3:
            names.setName(f'{FONT_FAMILY} Regular', nid, record.platformID, record.platEncID, record.langID)
        elif nid == 6:
            names.setName(FONT_FAMILY.replace(' ', '') + '-Regular', nid, record.platformID,
                          record.platEncID, record.langID)
    os.makedirs(out_dir, exist_ok=True)
    font.save(os.path.join(out_dir, FONT_FILE))

    with open(licence_file, encoding='utf-8') as f:
        licence = f.read()
    with open(os.path.join(out_dir, FONT_LICENCE_FILE), 'w', encoding='utf-8') as f:
        f.write(f'{FONT_FILE} is a Modified Version of the font "{original_family}": it holds only the\n'
                f'glyphs that the game\'s texts use, and is named "{FONT_FAMILY}" because the licence\n'
                'below reserves the original name. The original\'s copyright and licence follow.\n\n')
        f.write(licence)


def pack(source, output, sox, quality, font, font_licence):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    problems = 0
    counts = {'json': 0, 'svg': 0, 'ogg': 0, 'wav': 0, 'copied': 0}
    for root, dirs, files in os.walk(source):
        dirs.sort()
        rel = os.path.relpath(root, source)
        out_dir = os.path.normpath(os.path.join(output, rel))
        os.makedirs(out_dir, exist_ok=True)
        for name in sorted(files):
            src = os.path.join(root, name)
            dst = os.path.join(out_dir, name)
            if name.endswith('.md'):
                continue
            if name.endswith('.json'):
                with open(src, encoding='utf-8') as f:
                    text = f.read()
                small = minify_json(text)
                try:
                    parsed = json.loads(small) if small is not None else None
                except ValueError:
                    parsed = None
                if parsed is None:
                    # The game says what is wrong with it when it reads it, as it would have.
                    print(f'pack_content: {src} is not valid JSON; copied as it is', file=sys.stderr)
                    shutil.copyfile(src, dst)
                    problems += 1
                    continue
                found = set()
                strings_in(parsed, found)
                for s in found:
                    chars.update(ch for ch in s if ch >= ' ')
                with open(dst, 'w', encoding='utf-8') as f:
                    f.write(small)
                counts['json'] += 1
            elif name.endswith('.svg'):
                with open(src, encoding='utf-8') as f:
                    text = f.read()
                with open(dst, 'w', encoding='utf-8') as f:
                    f.write(minify_svg(text))
                counts['svg'] += 1
            elif name.endswith('.wav') and sox:
                ogg = dst[:-4] + '.ogg'
                if wav_to_ogg(sox, src, ogg, quality) and os.path.getsize(ogg) < os.path.getsize(src):
                    counts['ogg'] += 1
                else:
                    if os.path.exists(ogg):
                        os.remove(ogg)
                    shutil.copyfile(src, dst)
                    counts['wav'] += 1
            else:
                shutil.copyfile(src, dst)
                counts['copied'] += 1
    if font:
        subset_font(font, font_licence, chars, os.path.join(output, FONT_DIR))
    print(f'pack_content: {counts["json"]} JSON and {counts["svg"]} SVG files written small, '
          f'{counts["ogg"]} sounds as Ogg ({counts["wav"]} kept as WAV), {counts["copied"]} copied'
          + (f', the font with {len(chars)} characters' if font else ', no font'))
    return problems


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('source')
    ap.add_argument('output')
    ap.add_argument('--sox', default='')
    ap.add_argument('--ogg-quality', type=float, default=6)
    ap.add_argument('--font', default='')
    ap.add_argument('--font-licence', default='')
    ap.add_argument('--stamp', default='')
    args = ap.parse_args(argv)
    if args.font and not args.font_licence:
        ap.error('--font needs --font-licence: the font ships with its licence')

    output = os.path.abspath(args.output)
    parent = os.path.dirname(output)
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix='.pack-', dir=parent)
    os.chmod(work, 0o755)
    try:
        pack(args.source, work, args.sox, args.ogg_quality, args.font, args.font_licence)
        old = output + '.old'
        if os.path.exists(output):
            os.rename(output, old)
        os.rename(work, output)
        shutil.rmtree(old, ignore_errors=True)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    if args.stamp:
        with open(args.stamp, 'w', encoding='utf-8') as f:
            f.write('packed\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
