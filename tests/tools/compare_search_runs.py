#!/usr/bin/env python3
"""Runs two builds of the search side by side and compares, byte for byte,
standard output, standard error and exit status of every run: a change that
should leave the search tree alone (the same answer sets, the same first
answer, the same -stats++ figures) is checked against a reference build.

The runs:
  - every program of the differential corpora under tests/search/differential,
    written as core programs, under each option set the differential tests
    use (and the disjunctive corpus under each model-check mode), once with
    -stats++ and once with -n=1 -stats++; the corpora of plain rules also in
    a second arrangement (atom names rotated, statements and heads mirrored);
  - every case under tests/search_cases (zeb_solve) and
    tests/frontend_search_cases (zeb_frontend_search), with its own arguments
    and with -stats++ in front of them;
  - with --instances DIR, every *.dl file of DIR with -n=1 -stats++.

usage: compare_search_runs.py NEW_BIN_DIR REF_BIN_DIR [--jobs N]
                              [--sample K] [--instances DIR] [--only WHAT]

Both folders hold zeb_solve and zeb_frontend_search. --sample K takes every
K-th corpus program; --only corpora|cases|instances restricts the runs.
Exit status 0 when every run agrees, 1 otherwise (the first differences are
printed)."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
CORPORA = os.path.join(TESTS, "search", "differential")

# The option sets of the differential tests (tests/search/ground_text.h).
SETTINGS = [
    [],
    ["-OH-"],
    ["--nocomplpt"],
    ["--pospts"],
    ["--pospts", "-OH-"],
    ["--pospts", "--nocomplpt"],
    ["--ptcache=0", "--cannotchoosecomplpt"],
    ["--heuristic=0,6,12"],
    ["--ptcache=3", "--heuristic=1004,29,37", "--combineheuristic=2,5"],
    ["--ptcache=2", "--heuristic=14,16,30", "--combineheuristic=7,8,1", "--nocomplpt"],
    ["--pospts", "--heuristic=7,8,21", "--combineheuristic=0,0,0", "--cannotchoosecomplpt"],
]
CHECK_MODES = ["-OMm=0", "-OMm=1", "-OMm=5", "-OMm=9"]
VARIANTS = [["-stats++"], ["-n=1", "-stats++"]]


def read_corpus(name):
    programs = []
    with open(os.path.join(CORPORA, name)) as f:
        for line in f:
            if line.startswith("program "):
                programs.append(line[len("program "):].strip())
    return programs


STATEMENT = re.compile(r"[^.]*\.(?:\s*\[[^\]]*\])?")
AGGREGATE = re.compile(r"(-?\d+) <= #(\w+)\{([^}]*)\} <= (-?\d+)")


def statements(text):
    return [s.strip() for s in STATEMENT.findall(text) if s.strip() and not s.strip().startswith("#show")]


def arranged(stmts, rotation, mirrored):
    """The statements under a rotation of their atom names and, mirrored,
    in reverse order with every head reversed."""
    if rotation:
        names = sorted({w for s in stmts for w in re.findall(r"(?<![\w#])[a-z]\w*", s) if w != "not"})
        to = {n: names[(i + rotation) % len(names)] for i, n in enumerate(names)}
        stmts = [re.sub(r"(?<![\w#])[a-z]\w*", lambda m: to.get(m.group(0), m.group(0)), s) for s in stmts]
    if mirrored:
        out = []
        for s in reversed(stmts):
            if s.startswith(":") or "|" not in s.split(":-")[0]:
                out.append(s)
                continue
            head, sep, rest = s.partition(":-")
            if not sep:
                head, rest = s[:-1], ""
                atoms = [a.strip() for a in head.split("|")]
                out.append(" | ".join(reversed(atoms)) + ".")
            else:
                atoms = [a.strip() for a in head.split("|")]
                out.append(" | ".join(reversed(atoms)) + " :-" + rest)
        stmts = out
    return stmts


def to_core(stmts):
    """Clingo's syntax of the corpora as a core program. An aggregate over
    ground elements becomes one over facts agK(value, atom) and tK(atom),
    which holds when the atom does; a lower guard below 0 is dropped, an upper
    one below 0 becomes 0."""
    lines, extra = [], []
    counter = [0]

    def aggregate(m):
        k = counter[0]
        counter[0] += 1
        lo, kind, elements, hi = int(m.group(1)), m.group(2), m.group(3), int(m.group(4))
        for element in elements.split(";"):
            value, _, atom = element.partition(",")
            atom = atom.split(":")[0].strip()
            extra.append("ag%d(%d,%s)." % (k, int(value), atom))
            extra.append("t%d(%s) :- %s." % (k, atom, atom))
        term = {"count": "A", "sum": "V,A"}.get(kind, "V")
        return "%s#%s{%s : ag%d(V,A), t%d(A)} <= %d" % ("%d <= " % lo if lo >= 0 else "", kind, term, k, k, max(hi, 0))

    for s in stmts:
        s = AGGREGATE.sub(aggregate, s)
        s = s.replace("|", " v ")
        s = re.sub(r"\[\s*(-?\d+)\s*@\s*(\d+)\s*\]", r"[\1:\2]", s)
        lines.append(s)
    return "\n".join(lines + extra) + "\n"


def corpus_jobs(sample):
    jobs = []
    for name, modes, rotations in [
        ("corpus.txt", [[]], [(0, False), (2, True)]),
        ("mixed_corpus.txt", [[]], [(0, False), (2, True)]),
        ("disjunctive_corpus.txt", [[m] for m in CHECK_MODES], [(0, False)]),
        ("aggregate_corpus.txt", [[]], [(0, False)]),
    ]:
        for i, program in enumerate(read_corpus(name)):
            if i % sample:
                continue
            for rotation, mirrored in rotations:
                text = to_core(arranged(statements(program), rotation, mirrored))
                for setting in SETTINGS:
                    for mode in modes:
                        for variant in VARIANTS:
                            label = "%s #%d %s%s %s" % (name, i, "arranged " if rotation else "",
                                                        " ".join(mode + setting), " ".join(variant))
                            jobs.append(("zeb_solve", label, variant + mode + setting, text, None))
    return jobs


def case_jobs():
    jobs = []
    for folder, binary in [("search_cases", "zeb_solve"), ("frontend_search_cases", "zeb_frontend_search")]:
        root = os.path.join(TESTS, folder)
        for case in sorted(os.listdir(root)):
            directory = os.path.join(root, case)
            args_file = os.path.join(directory, "args")
            if not os.path.isfile(args_file):
                continue
            with open(args_file) as f:
                words = f.read().split()
            stdin = os.path.join(directory, "stdin")
            stdin_text = open(stdin).read() if os.path.isfile(stdin) else ""
            for extra in [[], ["-stats++"]]:
                jobs.append((binary, "%s/%s %s" % (folder, case, " ".join(extra + words)), extra + words, None,
                             (directory, stdin_text)))
    return jobs


def instance_jobs(directory):
    jobs = []
    for name in sorted(os.listdir(directory)):
        if name.endswith(".dl"):
            path = os.path.join(directory, name)
            jobs.append(("zeb_solve", "instance " + name, ["-n=1", "-stats++", path], None, None))
    return jobs


def run(binary, args, text, place):
    with tempfile.TemporaryDirectory() as work:
        stdin_text = ""
        cwd = work
        if text is not None:
            path = os.path.join(work, "program.dl")
            with open(path, "w") as f:
                f.write(text)
            args = args + ["program.dl"]
        if place is not None:
            cwd, stdin_text = place
        p = subprocess.run([binary] + args, cwd=cwd, input=stdin_text.encode(), capture_output=True)
        return p.stdout, p.stderr, p.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("new")
    parser.add_argument("reference")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--sample", type=int, default=1)
    parser.add_argument("--instances")
    parser.add_argument("--only", choices=["corpora", "cases", "instances"])
    a = parser.parse_args()
    a.new, a.reference = os.path.abspath(a.new), os.path.abspath(a.reference)

    jobs = []
    if a.only in (None, "corpora"):
        jobs += corpus_jobs(a.sample)
    if a.only in (None, "cases"):
        jobs += case_jobs()
    if a.instances and a.only in (None, "instances"):
        jobs += instance_jobs(a.instances)

    def compare(job):
        binary, label, args, text, place = job
        new = run(os.path.join(a.new, binary), args, text, place)
        ref = run(os.path.join(a.reference, binary), args, text, place)
        return label, new, ref

    differ = 0
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for label, new, ref in pool.map(compare, jobs):
            if new == ref:
                continue
            differ += 1
            if differ <= 10:
                print("DIFFERS: " + label)
                for what, x, y in zip(["stdout", "stderr", "status"], new, ref):
                    if x != y:
                        print("  %s new: %r" % (what, x[:400] if isinstance(x, bytes) else x))
                        print("  %s ref: %r" % (what, y[:400] if isinstance(y, bytes) else y))
    print("%d runs compared, %d differ" % (len(jobs), differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
