#!/usr/bin/env python3
"""Writes the corpus of the aggregate differential test: random small ground
programs with #count, #sum (negative weights too), #min and #max literals in
rule bodies and constraints, with the answer sets that clingo computes.

Every aggregate is written "L <= #kind{v,atom:atom; ...} <= U" (both guards,
one element per atom); #min and #max sets hold the fact "gf" so that they are
never empty.

usage: make_aggregate_corpus.py OUT [COUNT] [SEED]"""
import importlib.util
import os

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("corpus", os.path.join(here, "make_search_corpus.py"))
corpus = importlib.util.module_from_spec(spec)
spec.loader.exec_module(corpus)


def aggregate(rng, atoms):
    kind = rng.choice(["count", "sum", "sum", "min", "max"])
    members = rng.sample(atoms, rng.randint(1, min(4, len(atoms))))
    if kind in ("min", "max"):
        members.append("gf")
    elements = []
    for m in members:
        if kind == "count":
            v = 1
        elif kind == "sum":
            v = rng.randint(-3, 4)
        else:
            v = rng.randint(0, 6)
        elements.append("%d,%s:%s" % (v, m, m))
    lo = rng.randint(-2, 4)
    hi = lo + rng.randint(0, 4)
    return "%d <= #%s{%s} <= %d" % (lo, kind, "; ".join(elements), hi)


def random_program(rng):
    n = rng.randint(3, 5)
    atoms = ["g%d" % i for i in range(n)]
    text = ["gf."]
    for a in atoms[: rng.randint(2, n)]:
        text.append("%s | n%s." % (a, a))
    heads = ["h%d" % i for i in range(rng.randint(1, 3))]
    for h in heads:
        body = [aggregate(rng, atoms)]
        if rng.random() < 0.3:
            body.append("not " + rng.choice(atoms))
        text.append("%s :- %s." % (h, ", ".join(body)))
    # A derived atom that aggregates may depend on, sometimes in a loop.
    if rng.random() < 0.5:
        text.append("%s :- %s." % (rng.choice(atoms), rng.choice(heads)))
    for _ in range(rng.randint(0, 2)):
        if rng.random() < 0.5:
            text.append(":- not %s." % rng.choice(heads))
        else:
            text.append(":- %s." % aggregate(rng, atoms))
    return " ".join(text)


def main():
    corpus.write_corpus(random_program,
                        "# Random ground programs with aggregates and clingo's answer sets.\n# Written by tests/tools/make_aggregate_corpus.py.\n",
                        200)


if __name__ == "__main__":
    main()
