#!/usr/bin/env python3
"""Grounds the ten benchmark families with zeb and with gringo side by side.

For every family bench/generate.py writes one instance twice, in zeb's core
language and in gringo's language; both are grounded with their output
thrown away, and the wall time (median of --runs runs) and the peak memory
of each are printed with the ratio zeb/gringo. gringo writes its default
output, as its users run it. zeb is a Release build made in build-release/
unless --zeb names a binary. The packages gringo and time (/usr/bin/time)
are installed when missing (as root).

The family "read" is a reader case: one million facts p(i,i+1). read and
written by both (a second line gives zeb's facts per second).

    bench/grounding.py                  # the large sizes and the reader case
    bench/grounding.py --size medium --runs 3 tc sg
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import generate

SIZES = {  # family: (small, medium, large)
    "tc": (400, 800, 1600),
    "sg": (1000, 2000, 3000),
    "triangle": (2000, 5000, 10000),
    "color": (10000, 50000, 100000),
    "hamcycle": (10000, 20000, 50000),
    "queens": (20, 30, 40),
    "winmove": (10000, 30000, 100000),
    "aggdeg": (5000, 10000, 25000),
    "peano": (100, 200, 300),
    "vcover": (20000, 50000, 100000),
    "read": (100000, 300000, 1000000),
}
ZEB_OPTIONS = {"peano": ["-nofinitecheck"]}
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_facts(n, path):
    """The reader case: n facts p(i,i+1)., the same text for both systems."""
    with open(path, "w") as out:
        out.writelines(f"p({i},{i + 1}).\n" for i in range(n))


def stop(message):
    """Ends the run with a one-line message."""
    print("grounding.py: " + message, file=sys.stderr)
    sys.exit(1)


def run_quietly(command):
    """Runs a command; its output is shown only when it fails."""
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.stdout.write(result.stdout)
        sys.exit(1)


def setup():
    """Installs gringo and /usr/bin/time when missing; checks that they are there."""
    if subprocess.run(["bash", os.path.join(REPO, "tools", "setup.sh"), "gringo", "time"]).returncode != 0:
        sys.exit(1)
    if not shutil.which("gringo"):
        stop("gringo is missing (Debian package gringo)")
    if not os.access("/usr/bin/time", os.X_OK):
        stop("/usr/bin/time is missing (Debian package time)")


def build_zeb():
    build = os.path.join(REPO, "build-release")
    jobs = os.environ.get("JOBS", str(os.cpu_count() or 1))
    run_quietly(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DZEB_TESTS=OFF"])
    run_quietly(["cmake", "--build", build, "--target", "zeb", "-j", jobs])
    return os.path.join(build, "zeb")


def measure(command, path):
    """Runs command on path with output discarded; returns (seconds, MB, status)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing:
        with open(os.devnull, "w") as null:
            run = subprocess.run(["/usr/bin/time", "-o", timing.name, "-f", "%e %M"] + command + [path],
                                 stdout=null, stderr=subprocess.PIPE)
        fields = timing.read().split()[-2:]
    return float(fields[0]), int(fields[1]) / 1024.0, run.returncode


def median_run(command, path, runs):
    results = [measure(command, path) for _ in range(runs)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results), max(r[2] for r in results)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("families", nargs="*", default=list(SIZES))
    parser.add_argument("--size", choices=["small", "medium", "large"], default="large")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--zeb", help="zeb binary (default: a Release build in build-release/)")
    args = parser.parse_args()
    for family in args.families:
        if family not in SIZES:
            stop("unknown family %s (%s)" % (family, ", ".join(SIZES)))
    setup()
    zeb = args.zeb or build_zeb()
    column = ["small", "medium", "large"].index(args.size)
    print(f"{'family':<10}{'N':>8}{'zeb s':>9}{'gringo s':>10}{'ratio':>7}{'zeb MB':>9}{'gringo MB':>11}{'ratio':>7}")
    total_zeb = total_gringo = 0.0
    with tempfile.TemporaryDirectory() as work:
        for family in args.families:
            n = SIZES[family][column]
            core = os.path.join(work, f"{family}.dl")
            theirs = os.path.join(work, f"{family}.lp")
            if family == "read":
                write_facts(n, core)
                theirs = core
            else:
                with open(core, "w") as out:
                    out.write(generate.program(family, n, "core"))
                with open(theirs, "w") as out:
                    out.write(generate.program(family, n, "gringo"))
            zt, zm, zs = median_run([zeb] + ZEB_OPTIONS.get(family, []), core, args.runs)
            gt, gm, _ = median_run(["gringo"], theirs, args.runs)
            if family != "read":  # the total is over the grounding families
                total_zeb += zt
                total_gringo += gt
            note = "" if zs == 0 else f"  (zeb exit status {zs})"
            print(f"{family:<10}{n:>8}{zt:>9.2f}{gt:>10.2f}{zt / max(gt, 0.01):>7.2f}"
                  f"{zm:>9.0f}{gm:>11.0f}{zm / max(gm, 1):>7.2f}{note}", flush=True)
            if family == "read":
                print(f"{'':<10}zeb reads and writes {n / max(zt, 0.001):,.0f} facts/s", flush=True)
    print(f"{'total':<18}{total_zeb:>9.2f}{total_gringo:>10.2f}{total_zeb / max(total_gringo, 0.01):>7.2f}")


if __name__ == "__main__":
    main()
