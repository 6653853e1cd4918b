#!/usr/bin/env python3
"""The sources' layers: each folder of src/ uses only itself and the
folders below it, and no two modules (a source and its header) include
each other, however far round.

    tests/layers_test.py
"""
import os
import re
import unittest

SRC = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src")
# From the top down: a folder may include from itself and those after it.
LAYERS = ["commands", "library", "convert", "stream", "tables", "text"]


def sources():
    """Each file of src/ by its name, with its folder and what it includes."""
    found = {}
    for layer in os.listdir(SRC):
        for name in os.listdir(os.path.join(SRC, layer)):
            with open(os.path.join(SRC, layer, name), encoding="utf-8") as f:
                found[name] = (layer, re.findall(r'^#include "([^"]+)"', f.read(), re.M))
    return found


def module(name):
    return name.rsplit(".", 1)[0]


class Layers(unittest.TestCase):
    def test_every_folder_is_a_layer(self):
        self.assertEqual(sorted(os.listdir(SRC)), sorted(LAYERS))

    def test_no_file_includes_one_above_it(self):
        files = sources()
        for name, (layer, includes) in files.items():
            for included in includes:
                with self.subTest(file=f"{layer}/{name}", includes=included):
                    self.assertIn(included, files, "an include of src/ by its name alone")
                    self.assertGreaterEqual(LAYERS.index(files[included][0]), LAYERS.index(layer))

    def test_no_circles_between_modules(self):
        uses = {}
        for name, (_, includes) in sources().items():
            uses.setdefault(module(name), set()).update(module(i) for i in includes if module(i) != module(name))

        def reaches(start, goal, seen):
            for m in uses.get(start, ()):
                if m == goal or (m not in seen and (seen.add(m) or reaches(m, goal, seen))):
                    return True
            return False
        for m in uses:
            with self.subTest(module=m):
                self.assertFalse(reaches(m, m, set()), f"{m} includes, however far round, itself")


if __name__ == "__main__":
    unittest.main(verbosity=2)
