#!/usr/bin/env bash
# Line coverage of the engine (platform/prfile/*.cpp) by the two fuzz targets run once over
# their corpus folders, with clang's source-based coverage.
#   platform/prfile/fuzz/coverage.sh [MOUNT_CORPUS [OPS_CORPUS]]
# Defaults: the committed folders corpus/ and corpus_ops/. Builds in build/fuzz-coverage.
set -euo pipefail
cd "$(dirname "$0")/../../.."
here=platform/prfile/fuzz
mount_corpus=${1:-$here/corpus}
ops_corpus=${2:-$here/corpus_ops}
build=build/fuzz-coverage
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DCAMERA_FUZZ=ON -DCAMERA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" >/dev/null
cmake --build "$build" -j4 --target prfile_fuzz prfile_fuzz_ops >/dev/null
bin=$build/$here
profiles=$(mktemp -d)
trap 'rm -rf "$profiles"' EXIT
LLVM_PROFILE_FILE=$profiles/mount.profraw "$bin/prfile_fuzz" -runs=0 -max_len=2162688 \
  "$mount_corpus" >/dev/null 2>&1
LLVM_PROFILE_FILE=$profiles/ops.profraw "$bin/prfile_fuzz_ops" -runs=0 -max_len=1024 \
  "$ops_corpus" >/dev/null 2>&1
for p in mount ops; do llvm-profdata merge -o "$profiles/$p.profdata" "$profiles/$p.profraw"; done
llvm-profdata merge -o "$profiles/both.profdata" "$profiles"/*.profraw
for p in mount ops both; do
  echo "== $p"
  llvm-cov report "$bin/prfile_fuzz" -object "$bin/prfile_fuzz_ops" \
    -instr-profile="$profiles/$p.profdata" -ignore-filename-regex='/fuzz/' platform/prfile/ \
    2>/dev/null | awk '/^(pf_|TOTAL)/ {print $1, "lines", $(NF-3)}'
done
