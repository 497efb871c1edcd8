#!/usr/bin/env bash
# One run of a benchmark program, as the test build's case PROGRAM.once runs it: every
# benchmark once for the shortest time (one repetition) on its least input (CAMERA_BENCH_ONCE,
# bench_main.h), in a TMPDIR of its own that must be empty afterwards. The exit status is the program's, or 1 when it left files behind.
set -uo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-once-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
CAMERA_BENCH_ONCE=1 TMPDIR=$work "$program" --benchmark_min_time=0.000001 --benchmark_repetitions=1 || status=$?
if [ -n "$(ls -A "$work")" ]; then
  echo "$(basename "$program") left files in its TMPDIR:" >&2
  ls -A "$work" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
