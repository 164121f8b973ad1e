#!/usr/bin/env python3
"""Checks that the source folders form layers.

    check_layers.py [ROOT]

Reads the quoted includes of every source, header and grammar file below
ROOT (default: the repository) and fails, naming the file and the include,
when a folder includes a folder above it in LAYERS, or when a folder holding
sources has no place in LAYERS. Includes without a folder of ours (system
headers, a generated header beside its grammar) are not checked.
"""
import os
import re
import sys

# The layers, bottom first. A file belongs to the longest folder of this list
# that holds it: driver/grammar/ is a layer of its own below driver/, while
# the sub-folders of frontends/ share its layer.
LAYERS = [
    "core",            # data model, program store, error reporting, settings
    "builtins",        # builtin predicates, aggregate kinds
    "analysis",        # dependency graphs, checks, rewritings
    "driver/grammar",  # the core-language reader
    "grounding",       # instantiator, indices, ground output
    "search",          # answer-set search and model checking
    "frontends",       # diagnosis, planning, SQL
    "driver",          # program entry, option walk, phase order
]

# Top-level folders that hold no part of the program.
NOT_PROGRAM = {"tests", "bench", "docs", "examples", "tools"}
SOURCE = re.compile(r"\.(h|hpp|cpp|y|l)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The index in LAYERS of the folder holding path, or None."""
    best = None
    for i, folder in enumerate(LAYERS):
        if path.startswith(folder + "/") and (best is None or len(folder) > len(LAYERS[best])):
            best = i
    return best


def source_files(root):
    for top in sorted(os.listdir(root)):
        if top in NOT_PROGRAM or top.startswith(".") or top.startswith("build"):
            continue
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if SOURCE.search(name):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check(root):
    problems = []
    for path in source_files(root):
        own = layer_of(path)
        if own is None:
            problems.append(f"{path}: its folder has no place in the layers")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = layer_of(m.group(1))
                if target is not None and target > own:
                    problems.append(
                        f"{path}:{number}: includes {m.group(1)}, but {LAYERS[target]}/ lies above {LAYERS[own]}/")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layers (bottom first: {', '.join(LAYERS)})")
        return 1
    print("layers hold: " + " < ".join(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
