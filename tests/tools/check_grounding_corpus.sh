#!/usr/bin/env bash
# The grounder's differential check on a committed corpus of random
# non-ground programs (written by make_grounding_corpus.py): zeb grounds each
# program with the options the corpus gives it, numeric_to_clingo turns the
# ground output into a clingo program, and clingo's answer sets of it must be
# the corpus's (those clingo found for the program itself); under a query,
# the search (zeb_solve, beside numeric_to_clingo) must give the corpus's
# brave and cautious answers. It also fails when zeb writes a ground rule or
# constraint twice. Programs that zeb refuses as it must (the finite-domain
# check, a cyclic dependency among aggregates and builtins, an aggregate
# recursive with its rule's head) are counted apart. The check itself is
# grounding_differential.py's. Skipped (status 77) when clingo or python3 is
# not installed.
#
# usage: check_grounding_corpus.sh zeb numeric_to_clingo corpus [part parts]
#   with part and parts, only the programs whose number modulo parts is part.
set -u
export LC_ALL=C
command -v clingo > /dev/null || { echo "clingo not installed: skipped"; exit 77; }
command -v python3 > /dev/null || { echo "python3 not installed: skipped"; exit 77; }
tools=$(cd "$(dirname "$0")" && pwd)
JOBS=${JOBS:-2} exec python3 "$tools/grounding_differential.py" "$1" "$2" --corpus "$3" "${4:-0}" "${5:-1}"
