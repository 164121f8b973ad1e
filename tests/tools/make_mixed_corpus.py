#!/usr/bin/env python3
"""Writes the corpus of the search's differential test over programs of any
shape: random small ground programs whose disjunctive heads may lie inside
positive cycles, with short bodies, much negation, constraints that demand
atoms (":- not a.") and weak constraints, with the answer sets that clingo
computes (the optimal ones with their costs where weak constraints exist).
Such programs leave atoms that must be true but are not yet supported while
the search still has choices to make.

usage: make_mixed_corpus.py OUT [COUNT] [SEED]"""
import importlib.util
import os

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("corpus", os.path.join(here, "make_search_corpus.py"))
corpus = importlib.util.module_from_spec(spec)
spec.loader.exec_module(corpus)


def random_program(rng):
    # Short bodies of chosen shapes: one positive or one negated literal
    # most often, so that atoms that only "a :- not b." supports meet rules
    # that have them in the positive body.
    atoms = ["m%d" % i for i in range(rng.randint(3, 6))]

    def body(shapes):
        shape = rng.choice(shapes)
        pos = sorted(set(rng.choice(atoms) for c in shape if c == "p"))
        neg = sorted(set(rng.choice(atoms) for c in shape if c == "n"))
        return corpus.body_text(pos, neg)

    text = []
    for _ in range(rng.randint(3, 6)):
        head = " | ".join(rng.sample(atoms, rng.choice([1, 1, 2, 2, 3])))
        b = body(["", "p", "p", "n", "n", "pn", "pp", "nn"])
        text.append(head + (" :- " + b if b else "") + ".")
    for _ in range(rng.choice([0, 1, 1, 2])):
        text.append(":- " + body(["n", "n", "p", "pn"]) + ".")
    levels = 0
    if rng.random() < 0.3:
        for _ in range(rng.randint(1, 2)):
            level = rng.randint(1, 2)
            levels = max(levels, level)
            text.append(":~ %s. [%d@%d]" % (rng.choice(atoms), rng.randint(1, 4), level))
    return " ".join(text), levels


def main():
    corpus.write_costed_corpus(random_program,
                               "# Random ground programs of any shape and clingo's answer sets (optimal ones with\n"
                               "# costs in thousandths, level 1 first). Written by tests/tools/make_mixed_corpus.py.\n",
                               1500, 31)


if __name__ == "__main__":
    main()
