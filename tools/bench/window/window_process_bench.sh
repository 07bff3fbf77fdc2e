#!/usr/bin/env bash
# Whole-process cost of the real pet, idle, walking and talking, at each of
# the three sizes, beside a bare Qt window of the same size that repaints a
# frame every 20 ms (and, for walking, moves like a walking pet): one or more
# builds of the pet and the bare window take turns, run after run, all in one
# session on a virtual 1920x1080 desktop with openbox and xcompmgr. For each
# case it prints the medians over the runs of:
#   CPU s per 20 s of the program (all threads), and of the X server and the
#   compositor together; peak and final resident memory; the time from
#   process start to the first painted frame; painted frames per second; and
#   context switches per second (all threads); then the ratios of each pet
#   build to the bare window and of the first pet build to each other one.
#
#   tools/bench/window/window_process_bench.sh [options] [LABEL=]BUILD_DIR ...
#     --runs N          runs of every case (5)
#     --seconds S       seconds measured per run (20)
#     --settle S        seconds after the first paint before measuring (8: the
#                       start-up line has been said and its bubble is gone)
#     --sizes "..."     size levels (0.55 0.7 0.9)
#     --scenarios "..." idle, wander, walk, talk (idle walk talk)
#
# BUILD_DIR holds src/nuobobo built with -DNUOBOBO_TEST_HOOKS=ON (first paint,
# paint count, activities held off, talking); the first one also holds
# tools/bench/window/nuobobo_bare_window. A build without a hook reads "n/a"
# for that figure; one that cannot talk on request is not run for "talk".
#   idle:  mode "still": the pet breathes, blinks and glances, and does not
#          walk; its own activities are held off for the run.
#   wander: the default settings (mode "wander"): as idle, with the short
#          walks the pet takes by itself now and then.
#   walk:  mode "follow" while xdotool moves the pointer between the left and
#          right of the screen every 6 s, well above the pet.
#   talk:  the pet says a line every 6 s (NUOBOBO_TEST_SAY_EVERY_MS).
set -euo pipefail
cd "$(dirname "$0")/../../.."

RUNS=5
SECONDS_MEASURED=20
SETTLE=8
SIZES="0.55 0.7 0.9"
SCENARIOS="idle walk talk"
BUILDS=()
while (($#)); do
  case $1 in
    --runs) RUNS=$2; shift 2 ;;
    --seconds) SECONDS_MEASURED=$2; shift 2 ;;
    --settle) SETTLE=$2; shift 2 ;;
    --sizes) SIZES=$2; shift 2 ;;
    --scenarios) SCENARIOS=$2; shift 2 ;;
    -h | --help) sed -n '2,32p' "$0"; exit 0 ;;
    *) BUILDS+=("$1"); shift ;;
  esac
done
if ((${#BUILDS[@]} == 0)); then
  echo "usage: window_process_bench.sh [options] [LABEL=]BUILD_DIR ..." >&2
  exit 2
fi

LABELS=()
PETS=()
for entry in "${BUILDS[@]}"; do
  label=${entry%%=*}
  dir=${entry#*=}
  [[ $entry == *=* ]] || label=$(basename "$(dirname "$(realpath "$dir")")")/$(basename "$dir")
  if [[ ! -x $dir/src/nuobobo ]]; then
    echo "window_process_bench.sh: $dir/src/nuobobo is not built" >&2
    exit 1
  fi
  LABELS+=("$label")
  PETS+=("$(realpath "$dir/src/nuobobo")")
done
BARE=$(realpath "${BUILDS[0]#*=}")/tools/bench/window/nuobobo_bare_window
if [[ ! -x $BARE ]]; then
  echo "window_process_bench.sh: $BARE is not built (configure with -DNUOBOBO_BENCHMARKS=ON)" >&2
  exit 1
fi
for tool in xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "window_process_bench.sh: $tool is missing (scripts/bootstrap)" >&2; exit 1; }
done

if [[ -z ${NUOBOBO_BENCH_DISPLAY_STARTED:-} ]]; then
  export NUOBOBO_BENCH_DISPLAY_STARTED=1
  exec scripts/with-display --size 1920x1080 "$0" --runs "$RUNS" --seconds "$SECONDS_MEASURED" \
    --settle "$SETTLE" --sizes "$SIZES" --scenarios "$SCENARIOS" "${BUILDS[@]}"
fi

# The X server and the compositor that scripts/with-display started for us.
XPIDS=$(pgrep -P "$PPID" -x 'Xvfb|xcompmgr' | tr '\n' ' ' || true)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done

TICKS=$(getconf CLK_TCK)
RESULTS=$(mktemp)
POINTER_PID=
cleanup() {
  [[ -n $POINTER_PID ]] && kill "$POINTER_PID" 2>/dev/null || true
  rm -f "$RESULTS"
}
trap cleanup EXIT

now_ns() { date +%s%N; }
cpu_ticks() { awk '{ t += $14 + $15 } END { print t + 0 }' $(printf '/proc/%s/stat ' "$@") 2>/dev/null || echo 0; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}
kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

# Moves the pointer between the left and the right of the screen, high above
# the pet, every 6 s, until killed.
move_pointer() {
  while true; do
    xdotool mousemove 150 200
    sleep 6
    xdotool mousemove 1770 200
    sleep 6
  done
}

# One run of one program in one case; appends its figures to $RESULTS.
# $1 scenario, $2 size, $3 label, $4 program (a pet or "bare").
measure_once() {
  local scenario=$1 size=$2 label=$3 program=$4
  local height work pid start first cpu0 cpu1 x0 x1 sw0 sw1 peak final fps t0 t1
  height=$(awk -v s="$size" 'BEGIN { printf "%d", 340 * s + 0.5 }')
  work=$(mktemp -d)
  local lifetime_ms=$(((SETTLE + SECONDS_MEASURED + 3) * 1000))
  if [[ $scenario == walk ]]; then
    move_pointer >/dev/null 2>&1 &
    POINTER_PID=$!
  else
    xdotool mousemove 960 150
  fi
  start=$(now_ns)
  if [[ $program == bare ]]; then
    local speed=0
    [[ $scenario == walk ]] && speed=82
    "$BARE" --height "$height" --frame "assets/sprites/idle_front/$height/00.png" --walk-speed "$speed" \
      --first-paint-file "$work/first_paint" --paint-count-file "$work/paints" \
      --quit-after-ms "$lifetime_ms" >/dev/null 2>&1 &
  else
    local mode=still say=
    [[ $scenario == wander ]] && mode=wander
    [[ $scenario == walk ]] && mode=follow
    [[ $scenario == talk ]] && say=6000
    printf '{"size": %s, "mode": "%s"}' "$size" "$mode" >"$work/config.json"
    NUOBOBO_DATA_DIR=$work NUOBOBO_TEST_SERVER_NAME="nuobobo-bench-$$" NUOBOBO_SMOKE_EXIT_MS=$lifetime_ms \
      NUOBOBO_TEST_FIRST_PAINT_FILE=$work/first_paint NUOBOBO_TEST_PAINT_COUNT_FILE=$work/paints \
      NUOBOBO_TEST_ACTIVITY_DELAYS=3600,3600 NUOBOBO_TEST_SAY_EVERY_MS=$say "$program" >/dev/null 2>&1 &
  fi
  pid=$!
  # The first paint (a build without the hook waits 10 s here).
  for _ in $(seq 1 2000); do
    [[ -s $work/first_paint ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "window_process_bench.sh: $label ended early" >&2; exit 1; }
    sleep 0.005
  done
  first=n/a
  [[ -s $work/first_paint ]] && first=$((($(head -n1 "$work/first_paint") - start) / 1000000))
  sleep "$SETTLE"
  t0=$(now_ns); cpu0=$(cpu_ticks "$pid"); x0=$(cpu_ticks $XPIDS); sw0=$(switches "$pid")
  sleep "$SECONDS_MEASURED"
  t1=$(now_ns); cpu1=$(cpu_ticks "$pid"); x1=$(cpu_ticks $XPIDS); sw1=$(switches "$pid")
  peak=$(kib "$pid" VmHWM)
  final=$(kib "$pid" VmRSS)
  wait "$pid" 2>/dev/null || true
  if [[ -n $POINTER_PID ]]; then
    kill "$POINTER_PID" 2>/dev/null || true
    wait "$POINTER_PID" 2>/dev/null || true
    POINTER_PID=
  fi
  fps=n/a
  if [[ -s $work/paints && -s $work/first_paint ]]; then
    fps=$(awk -v f="$(head -n1 "$work/first_paint")" '{ printf "%.1f", $1 / (($2 - f) / 1e9) }' "$work/paints")
  fi
  rm -rf "$work"
  awk -v sc="$scenario" -v sz="$size" -v l="$label" -v hz="$TICKS" -v s="$SECONDS_MEASURED" \
    -v c="$((cpu1 - cpu0))" -v x="$((x1 - x0))" -v xs="$XPIDS" -v pk="$peak" -v fn="$final" -v fp="$first" \
    -v fr="$fps" -v sw="$((sw1 - sw0))" -v dt="$((t1 - t0))" 'BEGIN {
      printf "%s %s %s %.3f %s %.1f %.1f %s %s %.0f\n", sc, sz, l, c / hz * 20 / s,
        (xs == "" ? "n/a" : sprintf("%.3f", x / hz * 20 / s)), pk / 1024, fn / 1024, fp, fr, sw / (dt / 1e9)
    }' >>"$RESULTS"
}

can_talk() { grep -aq NUOBOBO_TEST_SAY_EVERY_MS "$1"; }

echo "runs: $RUNS, $SECONDS_MEASURED s measured after $SETTLE s; X server + compositor pids: ${XPIDS:-none}"
for ((run = 1; run <= RUNS; run++)); do
  for scenario in $SCENARIOS; do
    for size in $SIZES; do
      for i in "${!PETS[@]}"; do
        if [[ $scenario == talk ]] && ! can_talk "${PETS[$i]}"; then
          continue
        fi
        measure_once "$scenario" "$size" "${LABELS[$i]}" "${PETS[$i]}"
      done
      measure_once "$scenario" "$size" bare bare
    done
  done
  echo "run $run of $RUNS done" >&2
done

# Medians over the runs of column $4 of the lines "scenario size label".
median_of() {
  awk -v sc="$1" -v sz="$2" -v l="$3" -v col="$4" '$1 == sc && $2 == sz && $3 == l && $col != "n/a" { print $col }' \
    "$RESULTS" | sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else print v[int((NR + 1) / 2)] }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'; }

COLUMNS=(4 5 6 7 8 9 10)
printf '\n%-5s %-5s %-22s %9s %9s %9s %9s %9s %9s %9s\n' case size program "CPU s" "X+comp s" "peak MB" \
  "final MB" "first ms" "paints/s" "ctxsw/s"
for scenario in $SCENARIOS; do
  for size in $SIZES; do
    declare -A med=()
    for label in "${LABELS[@]}" bare; do
      grep -q "^$scenario $size $label " "$RESULTS" || continue
      line=()
      for col in "${COLUMNS[@]}"; do
        med[$label,$col]=$(median_of "$scenario" "$size" "$label" "$col")
        line+=("${med[$label,$col]}")
      done
      printf '%-5s %-5s %-22s %9s %9s %9s %9s %9s %9s %9s\n' "$scenario" "$size" "$label" "${line[@]}"
    done
    for label in "${LABELS[@]}"; do
      [[ -n ${med[$label,4]:-} ]] || continue
      printf '%-5s %-5s %-22s %9s %9s %9s %9s %9s %9s %9s\n' "" "" "$label / bare" \
        "$(ratio "${med[$label,4]}" "${med[bare,4]}")" "$(ratio "${med[$label,5]}" "${med[bare,5]}")" \
        "$(ratio "${med[$label,6]}" "${med[bare,6]}")" "$(ratio "${med[$label,7]}" "${med[bare,7]}")" \
        "$(ratio "${med[$label,8]}" "${med[bare,8]}")" "$(ratio "${med[$label,9]}" "${med[bare,9]}")" \
        "$(ratio "${med[$label,10]}" "${med[bare,10]}")"
    done
    first=${LABELS[0]}
    for label in "${LABELS[@]:1}"; do
      [[ -n ${med[$label,4]:-} && -n ${med[$first,4]:-} ]] || continue
      printf '%-5s %-5s %-22s %9s %9s %9s %9s %9s %9s %9s\n' "" "" "$first / $label" \
        "$(ratio "${med[$first,4]}" "${med[$label,4]}")" "$(ratio "${med[$first,5]}" "${med[$label,5]}")" \
        "$(ratio "${med[$first,6]}" "${med[$label,6]}")" "$(ratio "${med[$first,7]}" "${med[$label,7]}")" \
        "$(ratio "${med[$first,8]}" "${med[$label,8]}")" "$(ratio "${med[$first,9]}" "${med[$label,9]}")" \
        "$(ratio "${med[$first,10]}" "${med[$label,10]}")"
    done
    unset med
  done
done
