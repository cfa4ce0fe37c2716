#!/usr/bin/env python3
"""Synthesises Hammerhouse's sound clips into game/scenes/common/sounds/.

Standard library only (wave, math, struct, random with a fixed seed), so every run writes the same
files. Effects are 16-bit 44.1 kHz mono WAV peaking at -3 dBFS; the music loop is written as OGG
Vorbis through sox when sox can write it, else as a 22.05 kHz mono WAV. Every clip starts and ends
on soft envelopes, and each passes through gentle low-pass filters so that nothing above 8 kHz
stings. The two loops (cutting machine, music) are built so that their last sample runs straight
into their first.

    python3 tools/make_sounds.py [output-folder]
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

SR = 44100
TAU = 2 * math.pi
HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, '..', 'game', 'scenes', 'common', 'sounds')

EFFECT_PEAK_DB = -3.0
MUSIC_PEAK_DB = -9.0
# the cutting machine plays on and on under the child's actions: it keeps under the -3 dBFS ceiling
# like every effect but sits lower, so that it never tires the ear
BUZZ_PEAK_DB = -9.0


# ------------------------------------------------------------------------------------- helpers
def silence(seconds, sr=SR):
    return [0.0] * int(round(seconds * sr))


def note_hz(name):
    """'C4', 'F#5', 'Bb3' -> frequency in Hz (A4 = 440)."""
    steps = {'C': -9, 'D': -7, 'E': -5, 'F': -4, 'G': -2, 'A': 0, 'B': 2}
    n = steps[name[0]]
    rest = name[1:]
    if rest[0] == '#':
        n += 1
        rest = rest[1:]
    elif rest[0] == 'b':
        n -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((n + (octave - 4) * 12) / 12)


def lowpass(x, cutoff, sr=SR, passes=1, circular=False):
    """one-pole low-pass; several passes give a steeper slope. circular=True treats x as a loop."""
    a = 1.0 - math.exp(-TAU * cutoff / sr)
    for _ in range(passes):
        y = 0.0
        if circular:  # settle the filter on the loop's tail so the seam stays continuous
            for v in x[-min(len(x), sr):]:
                y += a * (v - y)
        out = []
        for v in x:
            y += a * (v - y)
            out.append(y)
        x = out
    return x


def highpass(x, cutoff, sr=SR, circular=False):
    lp = lowpass(x, cutoff, sr, circular=circular)
    return [v - l for v, l in zip(x, lp)]


def mix_into(dst, src, start, gain=1.0):
    """adds src into dst from sample index start, growing dst when needed."""
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain


def fade(x, attack, release, sr=SR):
    """raised-cosine fade in and out, in seconds"""
    na, nr = int(attack * sr), int(release * sr)
    n = len(x)
    for i in range(min(na, n)):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / na)
    for i in range(min(nr, n)):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / nr)
    return x


def normalise(x, peak_db):
    peak = max(abs(v) for v in x) or 1.0
    k = 10 ** (peak_db / 20) / peak
    return [v * k for v in x]


def remove_dc(x):
    m = sum(x) / len(x)
    return [v - m for v in x]


def write_wav(path, x, sr=SR):
    frames = bytearray()
    for v in x:
        s = int(round(max(-1.0, min(1.0, v)) * 32767))
        frames += struct.pack('<h', s)
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(bytes(frames))


def tone(freq, seconds, partials=((1, 1.0),), attack=0.005, decay=None, release=0.05, sr=SR, vibrato=0.0,
         vib_rate=5.0, phase=0.0):
    """additive tone. partials: (multiple, amplitude); decay: exponential time constant or None (sustain)."""
    n = int(seconds * sr)
    na, nr = max(1, int(attack * sr)), max(1, int(release * sr))
    out = [0.0] * n
    parts = [(m, a) for m, a in partials if freq * m < 7000]
    for i in range(n):
        t = i / sr
        env = 1.0
        if i < na:
            env = 0.5 - 0.5 * math.cos(math.pi * i / na)
        if decay:
            env *= math.exp(-t / decay)
        if i > n - nr:
            env *= 0.5 - 0.5 * math.cos(math.pi * (n - i) / nr)
        ph = TAU * freq * t + phase
        if vibrato:
            ph += vibrato * math.sin(TAU * vib_rate * t) * (min(1.0, t / 0.25))
        s = 0.0
        for m, a in parts:
            s += a * math.sin(ph * m)
        out[i] = s * env
    return out


def noise(seconds, rng, sr=SR):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * sr))]


# ------------------------------------------------------------------------------------- effects
def make_click(rng):
    """a soft wooden tick, 45 ms"""
    d = 0.045
    body = tone(1150, d, ((1, 1.0),), attack=0.0008, decay=0.0065, release=0.01)
    mode2 = tone(1780, d, ((1, 1.0),), attack=0.0008, decay=0.0040, release=0.01)
    low = tone(520, d, ((1, 1.0),), attack=0.0010, decay=0.0090, release=0.01)
    n = lowpass(noise(d, rng), 2500, passes=2)
    for i in range(len(n)):
        n[i] *= math.exp(-i / SR / 0.0018)
    x = [a + 0.45 * b + 0.6 * c + 2.5 * e for a, b, c, e in zip(body, mode2, low, n)]
    x = lowpass(x, 5000, passes=2)
    return normalise(fade(remove_dc(x), 0.0008, 0.012), EFFECT_PEAK_DB)


def bell(freq, seconds, decay):
    return tone(freq, seconds, ((1, 1.0), (2, 0.22), (3, 0.06)), attack=0.004, decay=decay, release=0.06)


def make_congrats(rng):
    """rising major arpeggio C5-E5-G5, then a little sparkle on top; 0.75 s"""
    total = 0.75
    x = silence(total)
    step = 0.11
    for k, name in enumerate(['C5', 'E5', 'G5']):
        dur = total - k * step
        v = bell(note_hz(name), dur, 0.28 if k < 2 else 0.34)
        # a soft octave-below body so it sounds round, not thin
        v2 = tone(note_hz(name) / 2, dur, ((1, 1.0),), attack=0.006, decay=0.18, release=0.06)
        mix_into(x, [a + 0.35 * b for a, b in zip(v, v2)], int(k * step * SR), 0.8 if k < 2 else 1.0)
    # sparkle: quick high pings on the chord, well below 8 kHz
    t0 = 0.34
    for k, name in enumerate(['C7', 'G6', 'E7', 'C7', 'G7']):
        f = note_hz(name)
        v = tone(f, 0.18, ((1, 1.0),), attack=0.002, decay=0.045, release=0.03)
        mix_into(x, v, int((t0 + k * 0.055 + rng.uniform(0, 0.01)) * SR), 0.22)
    x = x[:int(total * SR)]
    x = lowpass(x, 6500, passes=2)
    return normalise(fade(remove_dc(x), 0.002, 0.12), EFFECT_PEAK_DB)


def make_grownup(rng):
    """calls a grown-up: a soft two-note door chime, E5 then C5, with a hush of air; 0.95 s"""
    total = 0.95
    x = silence(total)
    for k, (name, at) in enumerate([('E5', 0.0), ('C5', 0.32)]):
        dur = total - at
        v = bell(note_hz(name), dur, 0.30)
        v2 = tone(note_hz(name) / 2, dur, ((1, 1.0),), attack=0.008, decay=0.22, release=0.08)
        mix_into(x, [a + 0.4 * b for a, b in zip(v, v2)], int(at * SR), 0.85 if k == 0 else 1.0)
    air = lowpass(noise(0.12, rng), 1800, passes=2)
    mix_into(x, fade(air, 0.03, 0.08), 0, 0.05)
    x = x[:int(total * SR)]
    x = lowpass(x, 5500, passes=2)
    return normalise(fade(remove_dc(x), 0.003, 0.2), EFFECT_PEAK_DB)


def horn(freq, seconds, attack=0.03, release=0.25, decay=None):
    """a warm, rounded brass-like voice: odd and even harmonics falling off fast, a little vibrato"""
    parts = ((1, 1.0), (2, 0.5), (3, 0.28), (4, 0.14), (5, 0.07), (6, 0.035))
    return tone(freq, seconds, parts, attack=attack, decay=decay, release=release, vibrato=0.003 * freq / 5.2, vib_rate=5.2)


def make_completion(rng):
    """a short fanfare: G4 G4 C5 E5 ... then a held C major chord with a sparkle; 2.2 s"""
    total = 2.2
    x = silence(total)
    beat = 0.13
    seq = [('G4', 0, 1), ('G4', 1, 1), ('C5', 2, 1), ('E5', 3, 2.2)]
    for name, at, length in seq:
        v = horn(note_hz(name), length * beat + 0.12, attack=0.018, release=0.08)
        mix_into(x, v, int(at * beat * SR), 0.55)
    # the big chord
    t_chord = 5.2 * beat
    held = total - t_chord
    for name, g in [('C4', 0.35), ('G4', 0.4), ('C5', 0.5), ('E5', 0.45), ('G5', 0.55)]:
        v = horn(note_hz(name), held, attack=0.035, release=0.55, decay=1.6)
        mix_into(x, v, int(t_chord * SR), g)
    # timpani-like soft low thump under the chord
    th = tone(note_hz('C3'), 0.6, ((1, 1.0), (2, 0.2)), attack=0.003, decay=0.16, release=0.1)
    mix_into(x, th, int(t_chord * SR), 0.5)
    # sparkle
    for k in range(7):
        f = note_hz(['C7', 'G6', 'E7', 'G7', 'C7', 'E7', 'G6'][k])
        v = tone(f, 0.2, ((1, 1.0),), attack=0.002, decay=0.05, release=0.03)
        mix_into(x, v, int((t_chord + 0.08 + k * 0.09 + rng.uniform(0, 0.015)) * SR), 0.12)
    x = x[:int(total * SR)]
    x = lowpass(x, 6000, passes=2)
    return normalise(fade(remove_dc(x), 0.003, 0.35), EFFECT_PEAK_DB)


def make_hammer(rng):
    """a dull wooden knock, 150 ms: falling low thump, two wood modes, a short soft noise burst"""
    d = 0.15
    n = int(d * SR)
    x = [0.0] * n
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = 95 + 110 * math.exp(-t / 0.02)
        ph += TAU * f / SR
        x[i] = math.sin(ph) * math.exp(-t / 0.035)
    w1 = tone(430, d, ((1, 1.0),), attack=0.0006, decay=0.018, release=0.02)
    w2 = tone(790, d, ((1, 1.0),), attack=0.0006, decay=0.010, release=0.02)
    nz = lowpass(noise(d, rng), 1400, passes=2)
    for i in range(n):
        nz[i] *= math.exp(-i / SR / 0.006)
    x = [a + 0.55 * b + 0.3 * c + 3.0 * e for a, b, c, e in zip(x, w1, w2, nz)]
    x = lowpass(x, 3500, passes=2)
    return normalise(fade(remove_dc(x), 0.0006, 0.04), EFFECT_PEAK_DB)


def make_cutting_machine(rng):
    """a gentle buzz that loops without a seam.
    The fundamental has a period of exactly 392 samples (112.5 Hz); the loop is 225 periods = 2.0 s.
    Every partial is a whole multiple of the fundamental and the slow 'whirr' makes 8 whole cycles per
    loop, so the waveform is periodic over the loop; the soft noise is filtered circularly."""
    period = 392
    cycles = 225
    n = period * cycles
    f0 = SR / period
    whirr_cycles = 8
    harmonics = [(h, 1.0 / h ** 1.35) for h in range(1, 40) if f0 * h < 3200]
    x = [0.0] * n
    for i in range(n):
        t = i / SR
        s = 0.0
        for h, a in harmonics:
            s += a * math.sin(TAU * f0 * h * t + 0.3 * h)
        wob = 1.0 + 0.12 * math.sin(TAU * whirr_cycles * i / n)
        x[i] = s * wob
    # the blade's soft hiss, made periodic over the loop and kept low and dark
    hiss = [rng.uniform(-1, 1) for _ in range(n)]
    hiss = lowpass(hiss, 1800, passes=2, circular=True)
    hiss = highpass(hiss, 300, circular=True)
    amp = max(abs(v) for v in hiss) or 1.0
    x = [a + 0.08 * b / amp * 3 for a, b in zip(x, hiss)]
    x = lowpass(x, 4000, passes=2, circular=True)
    m = sum(x) / n
    x = [v - m for v in x]
    return normalise(x, BUZZ_PEAK_DB)


# ------------------------------------------------------------------------------------- music
BPM = 90
BEAT = 60.0 / BPM          # 0.6667 s = 29400 samples at 44.1 kHz
BARS = 12
CHORDS = {  # I - V - vi - IV in C major
    'C': ['C', 'E', 'G'], 'G': ['G', 'B', 'D'], 'Am': ['A', 'C', 'E'], 'F': ['F', 'A', 'C'],
}
PROGRESSION = ['C', 'G', 'Am', 'F'] * 3
BASS = {'C': ('C3', 'G2'), 'G': ('G2', 'D3'), 'Am': ('A2', 'E3'), 'F': ('F2', 'C3')}
PAD_VOICING = {'C': ['C4', 'E4', 'G4'], 'G': ['B3', 'D4', 'G4'], 'Am': ['C4', 'E4', 'A4'], 'F': ['C4', 'F4', 'A4']}
MELODY = [  # (note or None, beats), one list per bar
    [('E5', 1), ('G5', 1), ('G5', .5), ('A5', .5), ('G5', 1)],
    [('D5', 1), ('G5', 1), ('F5', .5), ('E5', .5), ('D5', 1)],
    [('C5', 1), ('E5', 1), ('A5', 1.5), ('G5', .5)],
    [('F5', 1), ('E5', .5), ('D5', .5), ('C5', 2)],
    [('E5', 1), ('G5', 1), ('C6', 1), ('G5', 1)],
    [('B5', 1), ('A5', .5), ('G5', .5), ('D5', 2)],
    [('E5', 1), ('A5', 1), ('G5', 1), ('E5', 1)],
    [('F5', .5), ('G5', .5), ('A5', 1), ('G5', 2)],
    [(None, 1), ('C5', 1), ('D5', 1), ('E5', 1)],
    [('D5', 1.5), ('B4', .5), ('G4', 2)],
    [('A4', 1), ('C5', 1), ('E5', 1), ('D5', 1)],
    [('C5', 1), ('A4', 1), ('C5', 1), ('D5', 1)],
]


def mallet(freq, seconds):
    """the melody voice: a soft wooden mallet, round and short"""
    return tone(freq, seconds, ((1, 1.0), (2, 0.12), (4, 0.05)), attack=0.01, decay=0.42, release=0.08, sr=MSR)


MSR = SR  # the music is rendered at this rate (lowered to 22050 when it has to be stored as WAV)


def make_music():
    beat_n = int(round(BEAT * MSR))
    n = beat_n * 4 * BARS
    x = [0.0] * n

    def add_wrapped(v, start, gain):
        for i, s in enumerate(v):
            x[(start + i) % n] += s * gain

    for bar, chord in enumerate(PROGRESSION):
        b0 = bar * 4 * beat_n
        # pad: the chord held for the whole bar with slow swells, two slightly detuned voices per note
        for name in PAD_VOICING[chord]:
            f = note_hz(name)
            for det, ph in ((0.9985, 0.0), (1.0015, 1.3)):
                v = tone(f * det, 4 * BEAT + 0.5, ((1, 1.0), (2, 0.08)), attack=0.45, release=0.6, sr=MSR, phase=ph)
                add_wrapped(v, b0, 0.045)
        # bass: root on beat 1, fifth on beat 3, a soft pick-up on the 'and' of 4
        r, fifth = BASS[chord]
        for name, at, length, g in ((r, 0, 1.9, 0.30), (fifth, 2, 1.4, 0.22), (r, 3.5, 0.45, 0.16)):
            v = tone(note_hz(name), length * BEAT, ((1, 1.0), (2, 0.25), (3, 0.1)),
                     attack=0.012, decay=0.7, release=0.1, sr=MSR)
            add_wrapped(v, b0 + int(at * beat_n), g)
        # a gentle plucked arpeggio on the off-beats, very quiet, for a little sparkle
        tones_ = PAD_VOICING[chord]
        for k, at in enumerate((0.5, 1.5, 2.5, 3.5)):
            name = tones_[[0, 1, 2, 1][k]]
            f = note_hz(name) * 2
            v = tone(f, 0.6, ((1, 1.0), (2, 0.1)), attack=0.004, decay=0.16, release=0.08, sr=MSR)
            add_wrapped(v, b0 + int(at * beat_n), 0.05)
        # melody
        at = 0.0
        for name, beats in MELODY[bar]:
            if name:
                v = mallet(note_hz(name), beats * BEAT + 0.45)
                add_wrapped(v, b0 + int(at * beat_n), 0.32)
            at += beats
    x = lowpass(x, 5000, sr=MSR, passes=2, circular=True)
    m = sum(x) / n
    x = [v - m for v in x]
    return normalise(x, MUSIC_PEAK_DB)


def sox_writes_vorbis():
    sox = shutil.which('sox')
    if not sox:
        return None
    try:
        out = subprocess.run([sox, '--help-format', 'ogg'], capture_output=True, text=True, timeout=20).stdout
    except (OSError, subprocess.SubprocessError):
        return None
    after = out.split('Writes:', 1)
    if len(after) == 2 and after[1].strip() and not after[1].strip().startswith('no'):
        return sox
    return None


def main():
    global MSR
    out_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else OUT_DIR)
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20240611)
    clips = [('click', make_click), ('congrats', make_congrats), ('completion', make_completion),
             ('hammer', make_hammer), ('cutting_machine', make_cutting_machine), ('grownup', make_grownup)]
    for name, fn in clips:
        write_wav(os.path.join(out_dir, name + '.wav'), fn(rng))
        print('wrote', name + '.wav')
    sox = sox_writes_vorbis()
    if sox:
        MSR = SR
        music = make_music()
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, 'music.wav')
            write_wav(wav, music, MSR)
            subprocess.run([sox, wav, '-C', '3', os.path.join(out_dir, 'music.ogg')], check=True)
        stale = os.path.join(out_dir, 'music.wav')
        if os.path.exists(stale):
            os.remove(stale)
        print('wrote music.ogg')
    else:
        MSR = 22050
        write_wav(os.path.join(out_dir, 'music.wav'), make_music(), MSR)
        print('wrote music.wav (sox cannot write Vorbis here)')


if __name__ == '__main__':
    main()
