#!/usr/bin/env python3
"""Writes the corpus of the model checker's differential test: random small
ground programs that are not head-cycle-free (disjunctive heads inside
positive cycles, negation, constraints), with the answer sets that clingo
computes for them.

usage: make_disjunctive_corpus.py OUT [COUNT] [SEED]"""
import importlib.util
import os

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("corpus", os.path.join(here, "make_search_corpus.py"))
corpus = importlib.util.module_from_spec(spec)
spec.loader.exec_module(corpus)


def random_program(rng):
    atoms = ["d%d" % i for i in range(rng.randint(3, 6))]
    while True:
        rules = []
        for _ in range(rng.randint(3, 8)):
            head = rng.sample(atoms, rng.choice([1, 1, 2, 2, 3]))
            pos = [rng.choice(atoms) for _ in range(rng.randint(0, 2))]
            neg = [rng.choice(atoms) for _ in range(rng.choice([0, 0, 0, 1]))]
            rules.append((head, sorted(set(pos)), sorted(set(neg))))
        if not corpus.hcf(rules, atoms):
            break
    text = []
    for head, pos, neg in rules:
        body = corpus.body_text(pos, neg)
        text.append(" | ".join(head) + (" :- " + body if body else "") + ".")
    if rng.random() < 0.3:
        pos = [rng.choice(atoms) for _ in range(rng.randint(1, 2))]
        text.append(":- " + corpus.body_text(sorted(set(pos)), []) + ".")
    text.append("#show.")
    text += ["#show %s : %s." % (a, a) for a in atoms]
    return " ".join(text)


def main():
    corpus.write_corpus(random_program,
                        "# Random ground programs that are not head-cycle-free and clingo's answer sets.\n# Written by tests/tools/make_disjunctive_corpus.py.\n",
                        150)


if __name__ == "__main__":
    main()
