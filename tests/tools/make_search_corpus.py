#!/usr/bin/env python3
"""Writes the corpus of the search's differential test: random small
head-cycle-free ground programs (disjunction, negation, constraints, weak
constraints) with the answer sets that clingo computes for them, or, for
programs with weak constraints, the optimal answer sets with their costs.

usage: make_search_corpus.py OUT [COUNT] [SEED]"""
import json
import random
import subprocess
import sys


def hcf(rules, atoms):
    # Components of the positive body-to-head graph; no two head atoms of
    # one rule may share one.
    edges = {a: set() for a in atoms}
    for head, pos, _ in rules:
        for b in pos:
            edges[b].update(head)
    index, low, stack, on, comp, counter = {}, {}, [], set(), {}, [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            while True:
                w = stack.pop()
                on.discard(w)
                comp[w] = v
                if w == v:
                    break

    for a in atoms:
        if a not in index:
            visit(a)
    for head, _, _ in rules:
        hs = sorted(set(head))
        for i in range(len(hs)):
            for j in range(i + 1, len(hs)):
                if comp[hs[i]] == comp[hs[j]]:
                    return False
    return True


def body_text(pos, neg):
    return ", ".join(pos + ["not " + n for n in neg])


def random_program(rng):
    atoms = ["a%d" % i for i in range(rng.randint(3, 7))]
    while True:
        rules = []
        for _ in range(rng.randint(2, 8)):
            head = rng.sample(atoms, rng.choice([1, 1, 1, 2, 2, 3]))
            pos = [rng.choice(atoms) for _ in range(rng.randint(0, 2))]
            neg = [rng.choice(atoms) for _ in range(rng.randint(0, 2))]
            rules.append((head, sorted(set(pos)), sorted(set(neg))))
        if hcf(rules, atoms):
            break
    text = []
    for head, pos, neg in rules:
        body = body_text(pos, neg)
        text.append(" | ".join(head) + (" :- " + body if body else "") + ".")
    for _ in range(rng.randint(0, 2)):
        pos = [rng.choice(atoms) for _ in range(rng.randint(0, 2))]
        neg = [rng.choice(atoms) for _ in range(rng.randint(0, 1))]
        if pos or neg:
            text.append(":- " + body_text(sorted(set(pos)), sorted(set(neg))) + ".")
    levels = 0
    if rng.random() < 0.5:
        for _ in range(rng.randint(1, 3)):
            pos = [rng.choice(atoms) for _ in range(rng.randint(1, 2))]
            neg = [rng.choice(atoms) for _ in range(rng.randint(0, 1))]
            level = rng.randint(1, 2)
            levels = max(levels, level)
            text.append(":~ %s. [%d@%d]" % (body_text(sorted(set(pos)), sorted(set(neg))), rng.randint(1, 4), level))
    # Every atom is shown, also those clingo would drop as never derivable.
    text.append("#show.")
    text.extend("#show %s : %s." % (a, a) for a in atoms)
    return " ".join(text), levels


def weak_constraints(program):
    """The weak constraints of a program: (positive atoms, negated atoms,
    weight, level) each."""
    found = []
    for part in program.split(":~")[1:]:
        body, rest = part.split(". [", 1)
        weight, level = rest.split("]", 1)[0].split("@")
        pos = [b.strip() for b in body.split(",") if b.strip() and not b.strip().startswith("not ")]
        neg = [b.strip()[4:].strip() for b in body.split(",") if b.strip().startswith("not ")]
        found.append((pos, neg, int(weight), int(level)))
    return found


def solve(program, levels):
    # Every weak constraint counts on its own: a term of its own keeps
    # clingo from merging equal weight tuples.
    parts = program.split("]")
    tagged = "".join(part + (",w%d]" % i if i + 1 < len(parts) else "") for i, part in enumerate(parts))
    run = subprocess.run(["clingo", "-n", "0", "--outf=2", "--opt-mode=optN", "-"], input=tagged,
                         capture_output=True, text=True)
    result = json.loads(run.stdout)
    witnesses = result["Call"][-1].get("Witnesses", []) if result.get("Call") else []
    weak = weak_constraints(program)
    lines = []
    for w in witnesses:
        atoms = sorted(w.get("Value", []))
        line = "{" + " ".join(atoms)
        # The costs are summed here from the answer set: clingo leaves out
        # the levels whose weak constraints can never be violated.
        cost = [0] * (levels + 1)
        for pos, neg, weight, level in weak:
            if all(a in atoms for a in pos) and not any(a in atoms for a in neg):
                cost[level] += weight
        if levels:
            line += " @" + "".join(" %d" % (1000 * cost[l]) for l in range(1, levels + 1))
        lines.append((tuple(reversed(cost)), line + "}"))
    if levels and lines:
        best = min(c for c, _ in lines)
        lines = [(c, l) for c, l in lines if c == best]
    return sorted(set(l for _, l in lines))


def clingo_answer_sets(program):
    """The answer sets clingo finds, each "{a b ...}" with sorted atoms, sorted."""
    out = subprocess.run(["clingo", "-n", "0", "-"], input=program, capture_output=True, text=True).stdout
    lines = out.splitlines()
    found = []
    for i, line in enumerate(lines):
        if line.startswith("Answer:"):
            found.append("{" + " ".join(sorted(lines[i + 1].split())) + "}")
    return sorted(found)


def write_corpus(random_program, header, default_count):
    """Writes COUNT random programs (usage: OUT [COUNT] [SEED]) with clingo's
    answer sets, under the given comment header."""
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else default_count
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 18)
    with open(out, "w") as f:
        f.write(header)
        for _ in range(count):
            p = random_program(rng)
            f.write("program " + p + "\n")
            for a in clingo_answer_sets(p):
                f.write("answer " + a + "\n")
            f.write("end\n")


def write_costed_corpus(random_program, header, default_count, default_seed):
    """Writes COUNT random programs (usage: OUT [COUNT] [SEED]) with clingo's
    answer sets, the optimal ones with their costs where the program has weak
    constraints; random_program gives (text, levels)."""
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else default_count
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else default_seed)
    with open(out, "w") as f:
        f.write(header)
        for _ in range(count):
            program, levels = random_program(rng)
            f.write("program " + program + "\n")
            for line in solve(program, levels):
                f.write("answer " + line + "\n")
            f.write("end\n")


def main():
    write_costed_corpus(random_program,
                        "# Random head-cycle-free ground programs and clingo's answer sets (optimal ones with costs\n"
                        "# in thousandths, level 1 first). Written by tests/tools/make_search_corpus.py.\n",
                        150, 2026)


if __name__ == "__main__":
    main()
