#!/usr/bin/env python3
"""Holds the code to its module graph.

The allowed arrows are the ones written in docs/ARCHITECTURE.md, section "Module graph", in its
fenced block marked `layers`, of lines "module -> other, other" (and "group = module, module",
a name that stands for those modules on the right of an arrow). A block marked `layers-tangled`
lists arrows that are still allowed while they wait to be untangled: they are printed each run and
left out of the cycle test. This script reads every #include "engine/...", "sdk/...", "game/..."
and "app/..." of the engine, the sdk, the game and main, maps both files to their modules, and
fails with one line per include that follows no allowed arrow. It also fails when the allowed
arrows make a cycle, or when a module on either side is not in the list.

  scripts/check_layers.py            check: each fault on a line of its own, exit 1 if there is any
  scripts/check_layers.py --arrows   print the arrows the code has now, one module per line
  scripts/check_layers.py --root DIR check another tree laid out like this one
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = os.path.join("docs", "ARCHITECTURE.md")
SCANNED = ("engine", "sdk", "game", "app")
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:engine|sdk|game|app)/[^"]+)"')


def module_of(path):
    """The module a repository path belongs to, or None for a path outside the checked code."""
    parts = path.split("/")
    top = parts[0]
    if top == "engine" and len(parts) >= 3:
        if parts[1] == "backends" and len(parts) >= 4:
            return "backends/" + parts[2]
        return parts[1]
    if top == "sdk":
        return "sdk"
    if top == "app":
        return "main"
    if top == "game":
        # game/game.h and game/game.cpp: the game's entry points and launch options.
        return "game" if len(parts) == 2 else "game/" + parts[1]
    return None


def read_graph(doc_path):
    """The arrows of the graph blocks in the architecture notes: ({module: {modules}}, {module: {modules}}),
    the allowed ones and those still to untangle."""
    try:
        with open(doc_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        sys.exit(f"check_layers: cannot read {DOC}: {e.strerror}")
    in_section = False
    block = None  # the graph being read while inside a fenced block
    allowed, tangled, groups = {}, {}, {}
    for n, line in enumerate(lines, 1):
        if line.startswith("## "):
            in_section = line.strip() == "## Module graph"
            continue
        if not in_section:
            continue
        if line.startswith("```"):
            kind = line[3:].strip()
            if block is not None:
                block = None
            elif kind == "layers":
                block = allowed
            elif kind == "layers-tangled":
                block = tangled
            else:
                block = {}  # some other example: not part of the graph
            continue
        if block is None:
            continue
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        if "=" in text and "->" not in text:
            # a group: "name = module, module" stands for those modules on the right of an arrow
            name, members = (s.strip() for s in text.split("=", 1))
            groups[name] = [m.strip() for m in members.split(",") if m.strip()]
            continue
        if "->" not in text:
            sys.exit(f"check_layers: {DOC}:{n}: a line of the graph is 'module -> other, other', not '{text}'")
        src, dst = (s.strip() for s in text.split("->", 1))
        targets = set()
        for d in (d.strip() for d in dst.split(",")):
            if d and d != "nothing":
                targets.update(groups.get(d, [d]))
        if src in block:
            sys.exit(f"check_layers: {DOC}:{n}: '{src}' is listed twice in one block")
        block[src] = targets
    if not allowed:
        sys.exit(f"check_layers: {DOC} has no graph (a block ```layers under '## Module graph')")
    return allowed, tangled


def scan(root):
    """Every include between two modules: [(file, line number, included path, from, to)]."""
    found = []
    for top in SCANNED:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_EXT):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                src = module_of(rel)
                if src is None:
                    continue
                with open(full, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        dst = module_of(m.group(1))
                        if dst is not None and dst != src:
                            found.append((rel, n, m.group(1), src, dst))
    return found


def find_cycle(allowed):
    """One cycle of the allowed arrows as a list of modules, or None."""
    state = {}
    stack = []

    def visit(m):
        state[m] = 1
        stack.append(m)
        for d in sorted(allowed.get(m, ())):
            if state.get(d) == 1:
                return stack[stack.index(d):] + [d]
            if d not in state:
                c = visit(d)
                if c:
                    return c
        stack.pop()
        state[m] = 2
        return None

    for m in sorted(allowed):
        if m not in state:
            c = visit(m)
            if c:
                return c
    return None


def main(argv):
    args = argv[1:]
    root = ROOT
    if len(args) >= 2 and args[0] == "--root":  # another tree laid out like this one (the check's test)
        root = os.path.abspath(args[1])
        args = args[2:]
    if args not in ([], ["--arrows"]):
        sys.exit(__doc__)
    found = scan(root)
    if args == ["--arrows"]:
        arrows = {}
        for _, _, _, src, dst in found:
            arrows.setdefault(src, set()).add(dst)
        for src in sorted(arrows):
            print(f"{src} -> {', '.join(sorted(arrows[src]))}")
        return 0
    allowed, tangled = read_graph(os.path.join(root, DOC))
    faults = []
    for graph in (allowed, tangled):
        for m, targets in sorted(graph.items()):
            for d in sorted((targets | {m}) - set(allowed)):
                faults.append(f"check_layers: {DOC}: '{m} -> {d}': '{d}' has no line of its own in the graph")
    cycle = find_cycle(allowed)
    if cycle:
        faults.append(f"check_layers: {DOC}: the allowed arrows make a cycle: {' -> '.join(cycle)}")
    for rel, n, inc, src, dst in found:
        if src not in allowed:
            faults.append(f"{rel}:{n}: module '{src}' is not in the graph of {DOC}")
        elif dst not in allowed:
            faults.append(f"{rel}:{n}: includes \"{inc}\" of module '{dst}', which is not in the graph of {DOC}")
        elif dst not in allowed[src] and dst not in tangled.get(src, ()):
            faults.append(f"{rel}:{n}: {src} may not use {dst} (includes \"{inc}\"); "
                          f"the allowed arrows are in {DOC}, 'Module graph'")
    for m in sorted(tangled):
        for d in sorted(tangled[m]):
            print(f"check_layers: still to untangle: {m} -> {d}")
    for line in faults:
        print(line)
    if faults:
        print(f"check_layers: {len(faults)} fault(s)")
        return 1
    print(f"check_layers: {len(found)} includes across modules follow the graph of {DOC}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
