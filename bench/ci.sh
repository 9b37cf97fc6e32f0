#!/usr/bin/env bash
# Every benchmark once against a build: the bench/*.sh scripts with its velum,
# then the Google Benchmark programs built beside it (catalog_bench,
# assets_bench). In quick mode (the default) they run with few runs and
# small fixtures, to show that each still runs: the figures are printed, not
# judged. The run fails when a benchmark exits non-zero or prints no figure.
# With --full, the real measurement (for the README's table).
# Usage: bench/ci.sh [--full] BUILD_DIR
set -euo pipefail
full=0
if [[ ${1:-} == --full ]]; then
  full=1
  shift
fi
[[ $# -eq 1 ]] || { echo "usage: bench/ci.sh [--full] BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
cd "$(dirname "$0")/.."
if [[ $full -eq 1 ]]; then export VELUM_BENCH_QUICK=0; else export VELUM_BENCH_QUICK=1; fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=()
started=$(date +%s)

# step NAME PATTERN COMMAND...: runs one benchmark, its output shown as it
# comes; fails it when it exits non-zero or no line matches PATTERN.
step() {
  local name=$1 pattern=$2 status=0 begin
  shift 2
  begin=$(date +%s)
  echo "== $name"
  "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
  if [[ $status -ne 0 ]]; then
    failed+=("$name (exit status $status)")
  elif ! grep -Eq "$pattern" "$log"; then
    failed+=("$name (printed no figure)")
  elif grep -q 'ERROR OCCURRED' "$log"; then
    failed+=("$name (a benchmark stopped with an error)")
  fi
  echo "== $name: $(($(date +%s) - begin)) s, status $status"
}

[[ -x $build/velum ]] || { echo "bench/ci.sh: no velum in $build" >&2; exit 1; }
for script in bench/*.sh; do
  case $script in bench/ci.sh | bench/lib.sh) continue ;; esac
  step "$script" '^figure: ' bash "$script" "$build/velum"
done
for program in catalog_bench assets_bench; do
  if [[ -x $build/$program ]]; then
    step "bench/$program" '^BM_[^ ]+ +[0-9.]+ ms' "$build/$program"
  else
    failed+=("bench/$program (not built in $build)")
  fi
done

echo "== every benchmark: $(($(date +%s) - started)) s"
if [[ ${#failed[@]} -gt 0 ]]; then
  printf 'bench/ci.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
