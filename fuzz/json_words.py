#!/usr/bin/env python3
"""Prints, as libFuzzer dictionary lines, every key and short name (component types, fields, sprites,
sounds) that the shipped scene, template and sheet files use, for the JSON fuzzers' dictionary."""
import glob
import json
import re

words = set()


def walk(v):
    if isinstance(v, dict):
        for k, x in v.items():
            words.add(k)
            walk(x)
    elif isinstance(v, list):
        for x in v:
            walk(x)
    elif isinstance(v, str) and len(v) < 40:
        words.add(v)


for f in glob.glob("game/scenes/**/*.json", recursive=True):
    text = open(f, encoding="utf-8").read()
    try:
        walk(json.loads(re.sub(r"(?m)^\s*//.*$", "", text)))
    except ValueError:
        pass  # comments after values on a line: the words of the other files still count
for w in sorted(words):
    print(json.dumps(json.dumps(w)))
