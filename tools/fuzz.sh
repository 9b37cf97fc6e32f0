#!/usr/bin/env bash
# Runs the libFuzzer targets built in BUILD_DIR: each starts from its seed
# corpus in fuzz/corpus/TARGET and keeps what it finds in BUILD_DIR/corpus.
# Usage: tools/fuzz.sh BUILD_DIR [TARGET|all] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
target=${2:-all}
seconds=${3:-60}
targets=()
if [ "$target" = all ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
else
  targets=("${target%_fuzz}_fuzz")
fi
status=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work" "$build/crashes/$t"
  seeds="fuzz/corpus/${t%_fuzz}"
  echo "== $t (${seconds}s)"
  if ! "$build/$t" -max_total_time="$seconds" -close_fd_mask=1 -print_final_stats=1 \
      -artifact_prefix="$build/crashes/$t/" "$work" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds")} \
      2> "$build/$t.log"; then
    status=1
    tail -40 "$build/$t.log"
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|cov: [0-9]+" "$build/$t.log" | tail -3
done
exit $status
