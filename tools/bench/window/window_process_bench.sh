#!/usr/bin/env bash
# Whole-process cost of the idle pet at each of the three sizes, beside a bare
# Qt window that repaints a pixmap of the same size every 20 ms: CPU seconds
# over a fixed span, peak resident memory, and the time from process start to
# the first painted frame. Each figure is the median of several runs, all in
# one session on a virtual desktop (or on the current one when DISPLAY is set).
#
#   tools/bench/window/window_process_bench.sh BUILD_DIR [runs=5] [seconds=20]
#
# BUILD_DIR holds src/nuobobo and tools/bench/window/nuobobo_bare_window. The
# first-paint time of the pet needs a build configured with
# -DNUOBOBO_TEST_HOOKS=ON (otherwise it reads "n/a").
set -euo pipefail
cd "$(dirname "$0")/../../.."

BUILD=${1:?usage: window_process_bench.sh BUILD_DIR [runs] [seconds]}
RUNS=${2:-5}
SECONDS_MEASURED=${3:-20}
PET=$BUILD/src/nuobobo
BARE=$BUILD/tools/bench/window/nuobobo_bare_window
for program in "$PET" "$BARE"; do
  if [[ ! -x $program ]]; then
    echo "window_process_bench.sh: $program is not built" >&2
    exit 1
  fi
done
if [[ -z ${DISPLAY:-} ]]; then
  exec scripts/with-display "$0" "$@"
fi

TICKS=$(getconf CLK_TCK)
SETTLE=2  # seconds after the first paint before CPU time is counted

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)] }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_rss() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
now_ns() { date +%s%N; }

# Runs one program once: prints "<first paint ms or n/a> <cpu seconds> <peak KiB>".
# $1 = what ("pet" or "bare"), $2 = size multiplier, $3 = display height.
measure_once() {
  local what=$1 size=$2 height=$3
  local work pid start painted first cpu0 cpu1
  work=$(mktemp -d)
  printf '{"size": %s}' "$size" >"$work/config.json"
  start=$(now_ns)
  if [[ $what == pet ]]; then
    NUOBOBO_DATA_DIR=$work NUOBOBO_TEST_SERVER_NAME="nuobobo-bench-$$" \
      NUOBOBO_TEST_FIRST_PAINT_FILE=$work/first_paint "$PET" >/dev/null 2>&1 &
  else
    "$BARE" --height "$height" --frame "assets/sprites/idle_front/$height/00.png" \
      --first-paint-file "$work/first_paint" >/dev/null 2>&1 &
  fi
  pid=$!
  # The first paint, or (without the hook) the shown window.
  for _ in $(seq 1 2000); do
    [[ -s $work/first_paint ]] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "window_process_bench.sh: $what ended early" >&2
      exit 1
    fi
    sleep 0.005
  done
  if [[ -s $work/first_paint ]]; then
    painted=$(head -n1 "$work/first_paint")
    first=$(((painted - start) / 1000000))
  else
    first=n/a
  fi
  sleep "$SETTLE"
  cpu0=$(cpu_ticks "$pid")
  sleep "$SECONDS_MEASURED"
  cpu1=$(cpu_ticks "$pid")
  local rss
  rss=$(peak_rss "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
  echo "$first $(awk -v t="$((cpu1 - cpu0))" -v hz="$TICKS" 'BEGIN { printf "%.2f", t / hz }') $rss"
}

printf '%-5s %-5s %16s %16s %14s\n' program size "first paint ms" "CPU s / ${SECONDS_MEASURED} s" "peak RSS KiB"
declare -A cpu_of
for entry in 0.55:187 0.7:238 0.9:306; do
  size=${entry%%:*}
  height=${entry##*:}
  for what in pet bare; do
    firsts=() cpus=() rsss=()
    for ((i = 1; i <= RUNS; i++)); do
      read -r first cpu rss < <(measure_once "$what" "$size" "$height")
      [[ $first != n/a ]] && firsts+=("$first")
      cpus+=("$cpu")
      rsss+=("$rss")
    done
    # Without the first-paint hook every run reads "n/a": no figure, not an error.
    first_median=$(printf '%s\n' "${firsts[@]}" | { grep . || true; } | median)
    cpu_median=$(printf '%s\n' "${cpus[@]}" | median)
    rss_median=$(printf '%s\n' "${rsss[@]}" | median)
    cpu_of[$what]=$cpu_median
    printf '%-5s %-5s %16s %16s %14s   (CPU each: %s)\n' "$what" "$size" "$first_median" "$cpu_median" \
      "$rss_median" "${cpus[*]}"
  done
  awk -v p="${cpu_of[pet]}" -v b="${cpu_of[bare]}" -v s="$size" \
    'BEGIN { if (b > 0) printf "ratio pet/bare CPU at %s: %.2f\n", s, p / b; else print "ratio: bare used no CPU" }'
done
