# Shared by the benchmark scripts (sourced, not run): the one Release build
# folder, the packages a benchmark needs, and a one-line message for a tool
# that is missing. JOBS sets the build's parallel jobs (default: all cores).

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build-release
script=$(basename "$0")

# Installs the Debian packages that the benchmark needs when they are
# missing (as root; otherwise tools/setup.sh names them and fails).
bench_packages() {
  bash "$repo/tools/setup.sh" "$@" || exit 1
}

# Stops with one line when a command is missing: "tool=package" names the
# package that brings it.
bench_need() {
  local item
  for item in "$@"; do
    if ! command -v "${item%%=*}" > /dev/null 2>&1; then
      echo "$script: ${item%%=*} is missing (Debian package ${item#*=})"
      exit 1
    fi
  done
}

# Builds the given targets in build-release; the test programs (*_bench)
# need the tests configured, the others do not. The build's log is shown
# only when the build fails.
bench_build() {
  local tests=OFF target log
  for target in "$@"; do
    case $target in *_bench) tests=ON ;; esac
  done
  log=$(mktemp)
  if ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=$tests &&
         cmake --build "$build" --target "$@" -j "${JOBS:-$(nproc)}"; } > "$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

# Stops with the usage line unless every argument is a whole number.
bench_numbers() {
  local value
  for value in "$@"; do
    case $value in
      '' | *[!0-9]*) echo "usage: $usage"; exit 1 ;;
    esac
  done
}

# A scratch folder in $work, removed when the script ends.
bench_scratch() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# Runs a command three times, standard input empty, its standard output in
# $work/out and its standard error in $work/err; sets $best to the best
# wall-clock time in seconds (three decimals) and $status to the exit
# status of the last run.
bench_best_of_three() {
  local run start end
  best=""
  for run in 1 2 3; do
    status=0
    start=$EPOCHREALTIME
    "$@" < /dev/null > "$work/out" 2> "$work/err" || status=$?
    end=$EPOCHREALTIME
    best=$(awk -v s="$start" -v e="$end" -v b="$best" \
      'BEGIN { t = e - s; if (b == "" || t < b) b = t; printf "%.3f", b }')
  done
}
