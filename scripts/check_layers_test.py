#!/usr/bin/env python3
"""The layer check on small trees of its own: a tree that keeps its graph passes, and an include
against an arrow, an arrow that closes a cycle, a module missing from the graph and a waiting
arrow are each told apart."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

GRAPH = """# How it is built

## Module graph

```layers
app -> nothing
core -> app
ui -> core
loop -> core, ui
game -> loop
```
{tangled}
## Next section

```layers
ui -> loop
```
"""

FILES = {
    "engine/app/log.h": "",
    "engine/core/object.h": '#include "engine/app/log.h"\n',
    "engine/ui/ui.cpp": '#include "engine/core/object.h"\n#include <vector>\n',
    "engine/loop/engine.cpp": '#include "engine/ui/ui.h"\n#include "engine/core/object.h"\n',
    "game/game.cpp": '#include "engine/loop/engine.h"\n',
}


class CheckLayers(unittest.TestCase):
    def run_check(self, files=None, tangled="", graph=GRAPH):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**FILES, **(files or {})}.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            os.makedirs(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w", encoding="utf-8") as f:
                f.write(graph.format(tangled=tangled))
            r = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
            return r.returncode, r.stdout + r.stderr

    def test_a_tree_that_keeps_its_graph_passes(self):
        # A block of another section is no graph.
        code, out = self.run_check()
        self.assertEqual(code, 0, out)
        self.assertIn("5 includes across modules follow the graph", out)

    def test_faults_name_the_file_line_and_arrow(self):
        cases = [
            ("an include against the graph", {"engine/core/object.cpp": '\n#include "engine/ui/ui.h"\n'}, GRAPH,
             "engine/core/object.cpp:2: core may not use ui (includes \"engine/ui/ui.h\")"),
            ("a cycle in the graph", {}, GRAPH.replace("core -> app\n", "core -> app, loop\n"),
             "the allowed arrows make a cycle: core -> loop -> core"),
            ("a module the graph leaves out", {"engine/audio/audio.cpp": '#include "engine/core/object.h"\n'}, GRAPH,
             "engine/audio/audio.cpp:1: module 'audio' is not in the graph"),
            ("an arrow to a module with no line", {}, GRAPH.replace("game -> loop", "game -> loop, sdk"),
             "'game -> sdk': 'sdk' has no line of its own"),
        ]
        for name, files, graph, expected in cases:
            with self.subTest(name):
                code, out = self.run_check(files, graph=graph)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_an_arrow_waiting_to_be_untangled_is_allowed_and_told(self):
        files = {"engine/ui/button.cpp": '#include "engine/loop/engine.h"\n'}
        code, out = self.run_check(files)
        self.assertEqual(code, 1, out)
        code, out = self.run_check(files, tangled="\n```layers-tangled\nui -> loop\n```\n")
        self.assertEqual(code, 0, out)
        self.assertIn("still to untangle: ui -> loop", out)


if __name__ == "__main__":
    unittest.main()
