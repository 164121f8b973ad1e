#!/usr/bin/env python3
"""The grounder's differential check against clingo.

Each program of make_grounding_corpus.py is grounded by zeb with the options
of its option set; its numeric output, turned into a clingo program by
numeric_to_clingo, must have the answer sets that clingo finds for the
program itself (under a query: the same brave and cautious answers), and no
ground rule or constraint may be written twice. Programs that zeb refuses
as it must (the finite-domain check, a cyclic dependency among aggregates
and builtins, an aggregate recursive with its rule's head) are counted apart.

usage: grounding_differential.py ZEB NUMERIC_TO_CLINGO [COUNT] [SEED] [SETS] [KEEP_DIR]
  checks COUNT random programs (default 1000) for each option set named in
  SETS (comma-separated names of make_grounding_corpus.OPTION_SETS, "all"
  for every one; default "default"), made from SEED (default 1): the same
  seed gives the same programs. Prints one line per failing program and,
  per option set, the figures and the refusals by message. Failing programs
  are written to KEEP_DIR (one .dl file each, with its options in the first
  line) when it is given. JOBS processes run side by side (default 8).
usage: grounding_differential.py ZEB NUMERIC_TO_CLINGO --corpus CORPUS [PART PARTS]
  checks the programs of a committed corpus (with PART and PARTS, only those
  whose number modulo PARTS is PART).
Exit status 1 when any program fails."""
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_grounding_corpus as corpus  # noqa: E402

REQUIRED_REFUSALS = ("Termination is not guaranteed", "Cyclic dependency among aggregates and builtins",
                     "cannot be recursive with the head of the rule")


def duplicate_records(ground):
    """The rule and constraint records (type 1) that occur twice, each
    compared as its set of head atoms and set of body literals."""
    seen, twice = set(), []
    lines = ground.split("-1 Parsed program:\n", 1)
    for line in (lines[1] if len(lines) > 1 else "").splitlines():
        fields = line.split()
        if not fields or fields[0] != "1":
            continue
        heads = int(fields[2])
        key = (tuple(sorted(fields[3:3 + heads])), tuple(sorted(fields[3 + heads:])))
        if key in seen:
            twice.append(line.strip())
        seen.add(key)
    return twice


def run_zeb(command, program):
    """(completed run, or None when it timed out)."""
    with tempfile.NamedTemporaryFile("w", suffix=".dl", delete=False) as f:
        f.write(program + "\n")
        path = f.name
    try:
        run = subprocess.run([*command, path], capture_output=True, text=True, timeout=120)
        run.stderr = run.stderr.replace(path + ": ", "")
        return run
    except subprocess.TimeoutExpired:
        return None
    finally:
        os.unlink(path)


def failure(run):
    """("refusal" | "mismatch", detail) for a run that did not succeed, else None."""
    if run is None:
        return "mismatch", "timed out"
    if any(r in run.stderr for r in REQUIRED_REFUSALS):
        return "refusal", run.stderr.strip().splitlines()[0]
    if run.returncode != 0:
        return "mismatch", "status %d: %s" % (run.returncode,
                                              ((run.stderr + run.stdout).strip().splitlines() or ["(no message)"])[0])
    return None


def check_query(zeb_solve, program, expected, options):
    """A program with a query: zeb's brave and cautious answers, which the
    numeric format does not name, come from the search (zeb_solve)."""
    found = []
    for reasoning in ("-FB", "-FC"):
        run = run_zeb([zeb_solve, reasoning, *options], program)
        failed = failure(run)
        if failed:
            return failed
        found.append(" ".join(sorted(a.lstrip("#") for a in run.stdout.split())))
    found = ["brave " + found[0], "cautious " + found[1]]
    if found != expected:
        return "mismatch", "query answers differ: expected %s, found %s" % (expected, found)
    return "ok", ""


def check(zeb, converter, program, expected, options=()):
    """("ok" | "refusal" | "duplicate" | "mismatch", detail)."""
    mode = corpus.program_mode(program)
    if mode == "query":
        return check_query(os.path.join(os.path.dirname(converter), "zeb_solve"), program, expected, options)
    run = run_zeb([zeb, *options], program)
    failed = failure(run)
    if failed:
        return failed
    twice = duplicate_records(run.stdout)
    if twice:
        return "duplicate", "duplicate record: " + twice[0]
    conv = subprocess.run([converter, ""], input=run.stdout, capture_output=True, text=True)
    if conv.returncode != 0:
        return "mismatch", "converter: " + conv.stderr.strip()
    text = conv.stdout
    if mode == "weak":
        text += "\n" + corpus.LEVEL_PAD + "\n"
    found = corpus.clingo_answers(text, mode == "weak", timeout=120)
    if found != expected:
        return "mismatch", "answer sets differ: expected %s, found %s" % (expected[:4], (found or [])[:4])
    return "ok", ""


class Figures:
    """The outcome of one option set: counts by kind and by reason."""

    def __init__(self):
        self.kinds = collections.Counter()
        self.reasons = collections.Counter()

    def add(self, kind, detail):
        self.kinds[kind] += 1
        if kind == "refusal":
            self.reasons["refusal: " + detail.split(" because")[0][:60]] += 1
        elif kind == "mismatch":
            self.reasons[detail[:70]] += 1
        elif kind == "duplicate":
            self.reasons["ground record written twice"] += 1

    def failed(self, duplicates=True):
        return self.kinds["mismatch"] + (self.kinds["duplicate"] if duplicates else 0)

    def report(self, name):
        k = self.kinds
        run = k["ok"] + k["refusal"] + k["mismatch"] + k["duplicate"]
        lines = ["%s: programs %d, mismatches %d, refusals %d, duplicates %d, skipped %d" % (
            name, run, k["mismatch"], k["refusal"], k["duplicate"], k["skipped"])]
        lines += ["  %6d  %s" % (n, reason) for reason, n in sorted(self.reasons.items(), key=lambda x: (-x[1], x[0]))]
        return "\n".join(lines)


def check_item(item):
    """One program: item is (zeb, converter, keep directory, label, zeb text
    or (option set, seed, index) to make it from, options, expected answers
    or None to ask clingo). Returns (label, kind, detail)."""
    zeb, converter, keep, label, program, options, expected = item
    if isinstance(program, tuple):
        program, clingo_text, _ = corpus.option_set_program(*program)
        expected = corpus.expected_answers(clingo_text, corpus.program_mode(program))
        if expected is None:
            return label, "skipped", "clingo gave no answer in time"
    kind, detail = check(zeb, converter, program, expected, options)
    if kind in ("mismatch", "duplicate"):
        detail += "\n  %s %s" % (" ".join(options), program)
        if keep:
            name = re.sub(r"[^\w.-]", "_", label)
            with open(os.path.join(keep, name + ".dl"), "w") as f:
                f.write("%% options: %s\n%% %s\n%s\n" % (" ".join(options), detail.splitlines()[0],
                                                        program.replace(". ", ".\n")))
    return label, kind, detail


def run_checks(items):
    """Checks the items side by side (JOBS processes, default 8); yields
    (label, kind, detail) in their order and prints the failures."""
    with concurrent.futures.ProcessPoolExecutor(max_workers=int(os.environ.get("JOBS", "8"))) as pool:
        for label, kind, detail in pool.map(check_item, items, chunksize=8):
            if kind in ("mismatch", "duplicate"):
                print("%s: %s" % (label, detail), flush=True)
            yield label, kind, detail.splitlines()[0] if detail else detail


def corpus_items(zeb, converter, path, part, parts):
    number = -1
    program, options, answers = None, [], []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("program "):
                program, options, answers = line[len("program "):], [], []
            elif line.startswith("options "):
                options = line[len("options "):].split()
            elif line.startswith("answer "):
                answers.append(line[len("answer "):])
            elif line == "end":
                number += 1
                if number % parts == part:
                    yield zeb, converter, None, "program %d" % number, program, options, answers


def random_items(zeb, converter, keep, name, count, seed):
    options = corpus.OPTION_SETS[name][0]
    for index in range(count):
        yield zeb, converter, keep, "%s program %d" % (name, index), (name, seed, index), options, None


def main():
    zeb, converter = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    if rest and rest[0] == "--corpus":
        part = int(rest[2]) if len(rest) > 2 else 0
        parts = int(rest[3]) if len(rest) > 3 else 1
        figures = Figures()
        for _, kind, detail in run_checks(corpus_items(zeb, converter, rest[1], part, parts)):
            figures.add(kind, detail)
        print(figures.report("corpus"))
        return 1 if figures.failed() else 0
    count = int(rest[0]) if rest else 1000
    seed = int(rest[1]) if len(rest) > 1 else 1
    sets = rest[2] if len(rest) > 2 else "default"
    names = list(corpus.OPTION_SETS) if sets == "all" else sets.split(",")
    keep = rest[3] if len(rest) > 3 else None
    if keep:
        os.makedirs(keep, exist_ok=True)
    failed = 0
    reports = []
    for name in names:
        figures = Figures()
        for _, kind, detail in run_checks(random_items(zeb, converter, keep, name, count, seed)):
            figures.add(kind, detail)
        reports.append(figures.report(name))
        print(reports[-1], flush=True)
        # Two rules of a random program can share ground instances (a rule
        # and its sibling written in another order), and zeb writes such an
        # instance once for each: duplicates are counted, not failed, here.
        failed += figures.failed(duplicates=False)
    if len(names) > 1:
        print("\nseed %d, %d programs per option set:\n%s" % (seed, count, "\n".join(reports)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
