#!/usr/bin/env python3
"""The grounder's differential check on many random programs at once (for
local runs; CI checks the committed corpus with check_grounding_corpus.sh).

Each program of make_grounding_corpus.py is grounded by zeb; its numeric
output, turned into a clingo program by numeric_to_clingo, must have the
answer sets that clingo finds for the program itself, and no ground rule or
constraint may be written twice. Programs that zeb refuses as it must (the
finite-domain check, a cyclic dependency among aggregates and builtins, an
aggregate recursive with its rule's head) are counted apart.

usage: grounding_differential.py ZEB NUMERIC_TO_CLINGO [COUNT] [SEED] [KEEP_DIR]
  prints one line per failing program and the figures at the end; failing
  programs are written to KEEP_DIR (one .dl file each) when it is given.
  Exit status 1 when any program fails."""
import collections
import concurrent.futures
import os
import random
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


def check(zeb, converter, program, expected, weak):
    """("ok" | "refusal" | "duplicate" | "mismatch", detail)."""
    with tempfile.NamedTemporaryFile("w", suffix=".dl", delete=False) as f:
        f.write(program + "\n")
        path = f.name
    try:
        try:
            run = subprocess.run([zeb, path], capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            return "mismatch", "zeb timed out"
    finally:
        os.unlink(path)
    if any(r in run.stderr for r in REQUIRED_REFUSALS):
        return "refusal", run.stderr.strip().splitlines()[0]
    if run.returncode != 0:
        first = (run.stderr.strip().splitlines() or ["(no message)"])[0].replace(path + ": ", "")
        return "mismatch", "status %d: %s" % (run.returncode, first)
    twice = duplicate_records(run.stdout)
    if twice:
        return "duplicate", "duplicate record: " + twice[0]
    conv = subprocess.run([converter, ""], input=run.stdout, capture_output=True, text=True)
    if conv.returncode != 0:
        return "mismatch", "converter: " + conv.stderr.strip()
    text = conv.stdout + ("\n" + corpus.LEVEL_PAD + "\n" if weak else "")
    found = corpus.clingo_answers(text, weak, timeout=120)
    if found != expected:
        return "mismatch", "answer sets differ: expected %s, found %s" % (expected[:4], (found or [])[:4])
    return "ok", ""


def main():
    zeb, converter = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    keep = sys.argv[5] if len(sys.argv) > 5 else None
    if keep:
        os.makedirs(keep, exist_ok=True)
    rng = random.Random(seed)
    programs = []
    while len(programs) < count:
        zeb_text, clingo_text, weak = corpus.random_program(rng)
        programs.append((zeb_text, clingo_text, weak))

    def one(item):
        index, (zeb_text, clingo_text, weak) = item
        expected = corpus.clingo_answers(clingo_text, weak)
        if expected is None:
            return index, "skipped", "clingo gave no answer in time", zeb_text
        kind, detail = check(zeb, converter, zeb_text, expected, weak)
        return index, kind, detail, zeb_text

    figures = collections.Counter()
    reasons = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "6"))) as pool:
        for index, kind, detail, text in pool.map(one, enumerate(programs)):
            figures[kind] += 1
            if kind == "refusal":
                reasons["refusal: " + detail.split(" because")[0][:60]] += 1
            if kind in ("mismatch", "duplicate"):
                reasons[detail[:70] if kind == "mismatch" else "ground record written twice"] += 1
                print("program %d: %s" % (index, detail))
                if keep:
                    with open(os.path.join(keep, "p%05d.dl" % index), "w") as f:
                        f.write("%% %s\n%s\n" % (detail, text.replace(". ", ".\n")))
    run = figures["ok"] + figures["refusal"] + figures["mismatch"] + figures["duplicate"]
    print("programs %d, mismatches %d, refusals %d, duplicates %d, skipped %d" % (
        run, figures["mismatch"], figures["refusal"], figures["duplicate"], figures["skipped"]))
    for reason, n in reasons.most_common():
        print("  %5d  %s" % (n, reason))
    return 1 if figures["mismatch"] or figures["duplicate"] else 0


if __name__ == "__main__":
    sys.exit(main())
