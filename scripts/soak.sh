#!/usr/bin/env bash
# Many seeds of the random user (tools/monkey/monkey.py), J at a time, on the run command's
# build: each seed's scenario run on virtual time with the simulator's faults, its cards read
# by the outside readers after one more clean power-on, a failing seed shrunk and kept under
# main/scenarios/found/open/. Ends with a table: seeds, camera hours covered, real time,
# failures by invariant (docs/host.md, "The random user").
#
#   scripts/soak.sh [--seeds N] [--first S] [--jobs J] [--profile P|all] [--lines L]
#                   [--faults LIST] [--shrink] [--camera PATH] [--out DIR]
#
# Defaults: 20 seeds from 1, 2 at a time, every profile in turn, 300 lines, every fault kind
# on ("all"), no shrinking, build/release/main/camera_main (built by scripts/release_build.sh).
# Each seed's line (JSON) goes to DIR/results.jsonl (default build/soak), so a soak can be
# read or summed again afterwards (`scripts/soak.sh --table DIR`).
# Exit status: 0 every seed ran and no invariant broke, 1 one broke or a seed gave no result (the
# runner's own error, in DIR/shrink.log), 2 a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=20 first=1 jobs=2 profile=all lines=300 faults=all shrink="" camera=build/release/main/camera_main
out=build/soak table_only=""
usage() {
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit "${1:-0}"
}
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds=$2; shift 2 ;;
    --first) first=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --profile) profile=$2; shift 2 ;;
    --lines) lines=$2; shift 2 ;;
    --faults) faults=$2; shift 2 ;;
    --camera) camera=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --shrink) shrink=--shrink; shift ;;
    --table) table_only=$2; shift 2 ;;
    -h|--help) usage 0 ;;
    *) echo "soak: unknown argument $1" >&2; usage 2 >&2 ;;
  esac
done
summary() {
  python3 - "$1" "$2" "${3:-}" <<'EOF'
import json, sys, collections
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
# Seeds asked for; a seed whose run gave no line is a failure of the soak, never a pass.
asked = int(sys.argv[3]) if sys.argv[3] else len(rows)
# The soak's own wall time; a kept soak's table (--table) has only each seed's, summed.
summed = sys.argv[2] == "-"
real = sum(r["real_seconds"] for r in rows) if summed else float(sys.argv[2])
camera = sum(r["camera_seconds"] for r in rows)
by = collections.Counter(i for r in rows for i in r["broken"])
failed = [r for r in rows if r["broken"]]
print(f"{'seeds':<22}{len(rows)}")
if asked > len(rows):
    print(f"{'seeds without result':<22}{asked - len(rows)} (see shrink.log beside the results)")
print(f"{'camera hours covered':<22}{camera / 3600:.2f}")
print(f"{'real time':<22}{real / 60:.1f} min{' (the seeds summed)' if summed else ''}")
print(f"{'camera h / real h':<22}{camera / real if real else 0:.1f}")
print(f"{'seeds that failed':<22}{len(failed)}")
for name in ["run-ends", "card-clean", "stills-read", "movies-read", "no-empty-file", "index-matches",
             "nothing-lost", "screens-clean"]:
    print(f"  {name:<20}{by.get(name, 0)}")
for r in failed:
    first = r["broken"][0]
    print(f"  seed {r['seed']} {r['profile']}: {first}: {r['problems'][first][0][:150]}", flush=True)
sys.exit(1 if failed or asked > len(rows) else 0)
EOF
}
if [ -n "$table_only" ]; then
  summary "$table_only/results.jsonl" -
  exit $?
fi
case "$seeds$first$jobs$lines" in *[!0-9]*) echo "soak: --seeds, --first, --jobs and --lines take numbers" >&2; exit 2 ;; esac
[ -x "$camera" ] || { echo "soak: $camera: No such file (build it: JOBS=4 bash scripts/release_build.sh)" >&2; exit 1; }
mkdir -p "$out"
results="$out/results.jsonl"
: > "$results"
profiles=(general movie play cards)
start=$(date +%s)
for ((s = first; s < first + seeds; s++)); do
  if [ "$profile" = all ]; then p=${profiles[$(( (s - first) % 4 ))]}; else p=$profile; fi
  echo "$s $p"
done | xargs -P "$jobs" -L 1 bash -c '
  seed=$0 profile=$1
  line=$(python3 tools/monkey/monkey.py run --seed "$seed" --profile "$profile" --lines '"$lines"' \
         --faults '"$faults"' --camera '"$camera"' --json '"$shrink"' 2>>'"$out"'/shrink.log || true)
  line=$(printf "%s\n" "$line" | grep "^{" || true)
  [ -n "$line" ] && printf "%s\n" "$line" >> '"$results"'
  printf "%s\n" "$line" | python3 -c "import json,sys
for l in sys.stdin:
    if l.strip():
        r = json.loads(l); print(\"seed\", r[\"seed\"], r[\"profile\"], \",\".join(r[\"broken\"]) or \"ok\", flush=True)"
'
end=$(date +%s)
summary "$results" "$((end - start))" "$seeds"
