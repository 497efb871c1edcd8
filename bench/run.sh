#!/usr/bin/env bash
# Every benchmark against its peer, and one table of where the project stands.
#   bench/run.sh [PATTERN]
# Builds the benchmark programs in the release build (build/release, as
# scripts/release_build.sh configures it), then runs each program whose cases
# (bench/cases.txt) match PATTERN (an extended regular expression over the case's name and
# its program; default: all) once: its cases' two sides take turns (Google Benchmark's random
# interleaving over the rounds, or the benchmark's own pairs in each round), pinned to the
# same two cores, with a TMPDIR of its own on /dev/shm and a folder of its own on the disk
# (BENCH_DISK, below build/release, for files too large for memory), both removed afterwards.
# Prints the table and writes it to docs/benchmarks.md (rows of cases not run this time are kept).
# Environment: BENCH_CPUS (two cores, default the last two), BENCH_ROUNDS (default 5; a case
# may ask for fewer), JOBS (build jobs, default 6), BENCH_NO_BUILD=1 (use the built programs).
set -euo pipefail
unset CAMERA_BENCH_ONCE  # bench/once.sh's smallest inputs are not for the table
cd "$(dirname "$0")/.."
pattern=${1:-.}
n=$(nproc)
cpus=${BENCH_CPUS:-$((n - 2)),$((n - 1))}
rounds=${BENCH_ROUNDS:-5}
build=build/release
cases=bench/cases.txt
for tool in python3 taskset; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is missing" >&2; exit 2; }
done
[ -d /dev/shm ] && [ -w /dev/shm ] || { echo "bench/run.sh: /dev/shm is not writable" >&2; exit 2; }

# The programs of the chosen cases, in the file's order, each once.
mapfile -t programs < <(grep -v '^\s*#' "$cases" | grep -v '^\s*$' | awk -F'|' -v p="$pattern" '
  { name = $1; prog = $2; gsub(/^ +| +$/, "", name); gsub(/^ +| +$/, "", prog)
    if (prog != "-" && (name ~ p || prog ~ p) && !(prog in seen)) { seen[prog] = 1; print prog } }')
[ ${#programs[@]} -gt 0 ] || { echo "bench/run.sh: no case matches '$pattern'" >&2; exit 2; }

if [ -z "${BENCH_NO_BUILD:-}" ]; then
  JOBS=${JOBS:-6} bash scripts/release_build.sh
  cmake --build "$build" -j "${JOBS:-6}" --target "${programs[@]}"
fi

results=$(mktemp -d /dev/shm/bench-results-XXXXXX)
work=
disk=
cleanup() {
  [ -n "$work" ] && rm -rf "$work"
  [ -n "$disk" ] && rm -rf "$disk"
  rm -rf "$results"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

status=0
for prog in "${programs[@]}"; do
  exe=$(find "$build/bench" -name "$prog" -type f -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "bench/run.sh: $prog was not built" >&2; status=1; continue; }
  # The program's benchmarks (each case's two sides) and the fewest rounds a case asks for.
  filter=$(grep -v '^\s*#' "$cases" | awk -F'|' -v prog="$prog" '
    { p = $2; gsub(/^ +| +$/, "", p); if (p != prog) next
      for (i = 3; i <= 4; ++i) { b = $i; gsub(/^ +| +$/, "", b); sub(/:.*/, "", b)
        if (b != "-" && !(b in seen)) { seen[b] = 1; list = list (list == "" ? "" : "|") b } } }
    END { print list }')
  r=$(grep -v '^\s*#' "$cases" | awk -F'|' -v prog="$prog" -v r="$rounds" '
    { p = $2; gsub(/^ +| +$/, "", p); if (p != prog) next
      if (match($7, /rounds=[0-9]+/)) { k = substr($7, RSTART + 7, RLENGTH - 7) + 0; if (k < r) r = k } }
    END { print r }')
  work=$(mktemp -d /dev/shm/bench-XXXXXX)
  disk=$(mktemp -d "$build/bench-disk-XXXXXX")
  echo "== $prog ($r rounds, cores $cpus)" >&2
  read -r load0 _ </proc/loadavg
  started=$(date -u +%Y-%m-%dT%H:%M)
  rc=0
  BENCH_DISK=$PWD/$disk TMPDIR=$work taskset -c "$cpus" "$exe" --benchmark_filter="^($filter)(/.*)?\$" \
    --benchmark_enable_random_interleaving=true --benchmark_repetitions="$r" \
    --benchmark_out="$results/$prog.json" --benchmark_out_format=json >"$results/$prog.out" 2>&1 || rc=$?
  read -r load1 _ </proc/loadavg
  echo "$started $load0 $load1" >"$results/$prog.load"
  if [ "$rc" -ne 0 ]; then
    echo "bench/run.sh: $prog ended with status $rc; its last lines:" >&2
    tail -n 15 "$results/$prog.out" >&2
    status=1
  fi
  for left in "$work" "$disk"; do
    if [ -n "$(ls -A "$left")" ]; then
      echo "bench/run.sh: $prog left files in $left:" >&2
      ls -A "$left" | head >&2
      status=1
    fi
  done
  rm -rf "$work" "$disk"
  work=
  disk=
done

python3 bench/table.py "$cases" "$results" docs/benchmarks.md "$cpus"
exit $status
