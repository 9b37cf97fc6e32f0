# Helpers shared by the benchmark scripts; sourced as
#   . "$(dirname "$0")/lib.sh"
# They give every script the same habits:
# - a failure stops the script with a message and a non-zero status, the
#   failing command's own output shown (nothing is sent to /dev/null unread);
# - a scratch folder ($work) and the servers started for the run are
#   removed and stopped at exit, without changing the exit status;
# - quick mode (VELUM_BENCH_QUICK=1): few runs and small fixtures, to show
#   that a benchmark runs at all;
# - comparisons run the two commands alternately, run for run, and report
#   medians: a machine that gets busier or quieter during the run weighs on
#   both sides alike;
# - every result is printed on a line of its own beginning with "figure: ".
set -Eeuo pipefail
export LC_ALL=C

bench_name=bench/$(basename "$0")
bench_pids=()

# fail TEXT...: stops the benchmark, saying why.
fail() {
  echo "$bench_name: $*" >&2
  exit 1
}

trap 'bench_status=$?; echo "$bench_name: line $LINENO: \"$BASH_COMMAND\" failed with status $bench_status" >&2' ERR

work=$(mktemp -d)
bench_cleanup() {
  local status=$?
  local pid
  for pid in "${bench_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap bench_cleanup EXIT

# quick: true in quick mode.
quick() { [[ ${VELUM_BENCH_QUICK:-0} == 1 ]]; }

# pick FULL QUICK: the value for the mode the benchmark runs in.
pick() { if quick; then echo "$2"; else echo "$1"; fi; }

# velum_binary [PATH]: the velum to measure, as an absolute path; fails when
# there is none.
velum_binary() {
  local given=${1:-build/velum}
  [[ -x $given ]] || fail "no velum at $given (build it, or give its path)"
  realpath "$given"
}

# need PROGRAM...: fails unless every program is installed.
need() {
  local p
  for p in "$@"; do
    command -v "$p" >/dev/null || fail "needs $p, which is not installed"
  done
}

# quiet COMMAND...: runs a setup step with its output kept aside, shown only
# when the step fails (velum writes its error report to standard output).
quiet() {
  local log=$work/.step.log status=0
  "$@" >"$log" 2>&1 </dev/null || status=$?
  if [[ $status -ne 0 ]]; then
    cat "$log" >&2
    fail "$* failed with status $status"
  fi
}

# figure TEXT...: one result line.
figure() { echo "figure: $*"; }

# gallery_bundle OWNER REPO: the gallery's bundle of that repository; fails
# when the gallery is not beside the repository.
gallery_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/../shared/gallery
gallery_bundle() {
  local bundle=$gallery_dir/$1+$2.bundle
  [[ -f $bundle ]] || fail "needs the theme gallery ($bundle is missing)"
  echo "$bundle"
}

# serve_gallery SRV OWNER REPO...: bare clones of gallery repositories under
# SRV/OWNER/REPO, as a git daemon serves them.
serve_gallery() {
  local srv=$1
  shift
  while [[ $# -ge 2 ]]; do
    quiet git clone -q --bare "$(gallery_bundle "$1" "$2")" "$srv/$1/$2"
    shift 2
  done
}

# free_port: a port nothing listens on.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  fail "found no free port"
}

# wait_for_port PORT PID: waits until the server PID listens on PORT.
wait_for_port() {
  for _ in $(seq 1 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return
    kill -0 "$2" 2>/dev/null || fail "the server on port $1 stopped (see $work/server.log above)"
    sleep 0.05
  done
  fail "nothing listens on port $1 after 10 s"
}

# start_git_daemon SRV [GIT -c OPTIONS...]: a git daemon serving SRV on
# 127.0.0.1; sets $port and points velum's shorthands and github.com
# addresses at it.
start_git_daemon() {
  local srv=$1
  shift
  port=$(free_port)
  git "$@" daemon --export-all --reuseaddr --listen=127.0.0.1 --port="$port" \
    --base-path="$srv" "$srv" >"$work/server.log" 2>&1 &
  bench_pids+=($!)
  wait_for_port "$port" "$!" || { cat "$work/server.log" >&2; exit 1; }
  export VELUM_GIT_HOST=git://127.0.0.1:$port/ GIT_TERMINAL_PROMPT=0
  export GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=url.git://127.0.0.1:$port/.insteadOf \
    GIT_CONFIG_VALUE_0=https://github.com/
}

# start_http_server DIR: a static HTTP server for DIR on 127.0.0.1; sets $port.
start_http_server() {
  need python3
  port=$(free_port)
  python3 -m http.server --bind 127.0.0.1 --directory "$1" "$port" >"$work/server.log" 2>&1 &
  bench_pids+=($!)
  wait_for_port "$port" "$!"
  export no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
}

# make_profile FOLDER: a profile folder Firefox has run once (velum refuses
# folders without a prefs.js).
make_profile() {
  mkdir -p "$1"
  echo 'user_pref("browser.startup.homepage_override.mstone", "128.0");' >"$1/prefs.js"
}

# read_children_cpu: sets cpu_now to the CPU time (user and system) of the
# finished children of this shell, in microseconds, from what `times` prints
# ("0m1.234s 0m0.567s" on its second line). Parsed in this shell: a helper
# program would be a child and count.
read_children_cpu() {
  local line part total=0 minutes seconds whole fraction
  times >"$work/.times"
  { read -r line; read -r line; } <"$work/.times"
  for part in ${line}; do
    part=${part%s}
    minutes=${part%%m*}
    seconds=${part#*m}
    whole=${seconds%%[.,]*}
    fraction=${seconds#*[.,]}000000
    fraction=${fraction:0:6}
    total=$((total + (10#$minutes * 60 + 10#$whole) * 1000000 + 10#$fraction))
  done
  cpu_now=$total
}

# timed_run KIND COMMAND: runs COMMAND (shell text) once, without a terminal
# and with its output kept aside; prints the wall or CPU time in
# microseconds. A failing run stops the benchmark with its output.
timed_run() {
  local kind=$1 command=$2 log=$work/.run.log status=0 before after
  # The clocks are read in this shell, without forking, right around the run.
  if [[ $kind == cpu ]]; then
    read_children_cpu
    before=$cpu_now
  else
    before=${EPOCHREALTIME//[.,]/}
  fi
  eval "$command" </dev/null >"$log" 2>&1 || status=$?
  if [[ $kind == cpu ]]; then
    read_children_cpu
    after=$cpu_now
  else
    after=${EPOCHREALTIME//[.,]/}
  fi
  if [[ $status -ne 0 ]]; then
    cat "$log" >&2
    fail "\"$command\" failed with status $status"
  fi
  echo $((after - before))
}

# median: the median of the numbers on standard input.
median() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ms MICROSECONDS: milliseconds with one decimal.
ms() { awk -v t="$1" 'BEGIN { printf (t < 10000 ? "%.2f" : "%.1f"), t / 1000 }'; }

# compare [--runs N] [--warmup N] [--prepare COMMAND] [--cpu] LABEL NAME_A COMMAND_A NAME_B COMMAND_B
# Runs A and B alternately (A first in one pair, B first in the next), each
# after PREPARE when given, and prints their median wall times (CPU times
# with --cpu) and the ratio of A's median to B's. Commands are shell text run
# in this shell, so no extra shell's start-up is counted.
compare() {
  local runs=$(pick 20 3) warmup=$(pick 2 1) prepare=: kind=wall
  while [[ $1 == --* ]]; do
    case $1 in
      --runs) runs=$2; shift 2 ;;
      --warmup) warmup=$2; shift 2 ;;
      --prepare) prepare=$2; shift 2 ;;
      --cpu) kind=cpu; shift ;;
      *) fail "compare: unknown option $1" ;;
    esac
  done
  local label=$1 name_a=$2 command_a=$3 name_b=$4 command_b=$5
  local times_a=() times_b=() i t
  for ((i = 0; i < warmup; i++)); do
    eval "$prepare" </dev/null >/dev/null || fail "\"$prepare\" failed"
    timed_run "$kind" "$command_a" >/dev/null
    eval "$prepare" </dev/null >/dev/null || fail "\"$prepare\" failed"
    timed_run "$kind" "$command_b" >/dev/null
  done
  for ((i = 0; i < runs; i++)); do
    local order=(a b)
    ((i % 2 == 0)) || order=(b a)
    local side
    for side in "${order[@]}"; do
      eval "$prepare" </dev/null >/dev/null || fail "\"$prepare\" failed"
      if [[ $side == a ]]; then
        t=$(timed_run "$kind" "$command_a")
        times_a+=("$t")
      else
        t=$(timed_run "$kind" "$command_b")
        times_b+=("$t")
      fi
    done
  done
  local med_a med_b
  med_a=$(printf '%s\n' "${times_a[@]}" | median)
  med_b=$(printf '%s\n' "${times_b[@]}" | median)
  local what="wall"
  [[ $kind == cpu ]] && what="CPU"
  figure "$label: $name_a $(ms "$med_a") ms, $name_b $(ms "$med_b") ms," \
    "ratio $(awk -v a="$med_a" -v b="$med_b" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')" \
    "(median $what times of $runs interleaved pairs)"
}

# measure [--runs N] [--warmup N] [--prepare COMMAND] [--cpu] LABEL COMMAND:
# the median time of one command alone, in microseconds on standard output
# (no figure line: the caller makes one).
measure() {
  local runs=$(pick 10 3) warmup=$(pick 1 1) prepare=: kind=wall
  while [[ $1 == --* ]]; do
    case $1 in
      --runs) runs=$2; shift 2 ;;
      --warmup) warmup=$2; shift 2 ;;
      --prepare) prepare=$2; shift 2 ;;
      --cpu) kind=cpu; shift ;;
      *) fail "measure: unknown option $1" ;;
    esac
  done
  local command=$2 times=() i
  for ((i = 0; i < warmup + runs; i++)); do
    eval "$prepare" </dev/null >/dev/null || fail "\"$prepare\" failed"
    local t
    t=$(timed_run "$kind" "$command")
    ((i < warmup)) || times+=("$t")
  done
  printf '%s\n' "${times[@]}" | median
}

# compare_spawned [--runs N] [--batch N] LABEL NAME_A COMMAND_A NAME_B COMMAND_B
# As compare, for commands of a few milliseconds, where forking this shell
# would weigh on the figure: hyperfine starts them itself (-N, no shell; a
# command is a program and its arguments, no redirections), in batches of a
# few runs, A's and B's batches alternating. The medians are over all runs.
compare_spawned() {
  need hyperfine python3
  local runs=$(pick 200 10) batch=$(pick 10 5)
  while [[ $1 == --* ]]; do
    case $1 in
      --runs) runs=$2; shift 2 ;;
      --batch) batch=$2; shift 2 ;;
      *) fail "compare_spawned: unknown option $1" ;;
    esac
  done
  local label=$1 name_a=$2 command_a=$3 name_b=$4 command_b=$5 i side command
  : >"$work/.spawn.a"
  : >"$work/.spawn.b"
  # One batch of each first, unrecorded, to warm the caches.
  for ((i = -1; i < (runs + batch - 1) / batch; i++)); do
    for side in a b; do
      command=$command_a
      [[ $side == b ]] && command=$command_b
      quiet hyperfine -N --style none --runs "$batch" --export-json "$work/.spawn.json" "$command"
      ((i < 0)) || python3 -c 'import json, sys
for t in json.load(open(sys.argv[1]))["results"][0]["times"]:
    print(int(t * 1e6))' "$work/.spawn.json" >>"$work/.spawn.$side"
    done
  done
  local med_a med_b
  med_a=$(median <"$work/.spawn.a")
  med_b=$(median <"$work/.spawn.b")
  figure "$label: $name_a $(ms "$med_a") ms, $name_b $(ms "$med_b") ms," \
    "ratio $(awk -v a="$med_a" -v b="$med_b" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')" \
    "(median wall times of $(wc -l <"$work/.spawn.a") runs each, started by hyperfine in" \
    "alternating batches of $batch)"
}
