#!/usr/bin/env bash
# Start-up time of the real program to its first shown window, and its
# resident memory a moment later: the median of several runs on a virtual
# desktop (or on the current one when DISPLAY is set). A build without test
# hooks uses the real per-user channel: no other pet of this user may be
# running, or the measured start only hands over to it.
#   tools/bench/startup.sh [path/to/nuobobo] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."

PET=${1:-build/release/src/nuobobo}
RUNS=${2:-5}
if [[ ! -x $PET ]]; then
  echo "startup.sh: $PET is not built (scripts/run builds build/release)" >&2
  exit 1
fi
if [[ -z ${DISPLAY:-} ]]; then
  exec scripts/with-display "$0" "$PET" "$RUNS"
fi

# A window mapped while the window manager is still starting may stay hidden.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

times=()
rss=()
peak=()
for ((i = 1; i <= RUNS; i++)); do
  data=$(mktemp -d)
  start=$(date +%s%N)
  NUOBOBO_DATA_DIR=$data NUOBOBO_TEST_SERVER_NAME="nuobobo-bench-$$" "$PET" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^糯波波桌宠$' >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "startup.sh: the program ended before showing its window" >&2
      exit 1
    fi
    sleep 0.005
  done
  shown=$(date +%s%N)
  sleep 2
  rss+=("$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")")
  peak+=("$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$data"
  times+=("$(((shown - start) / 1000000))")
done

echo "runs:                 $RUNS"
echo "start-up to window:   $(printf '%s\n' "${times[@]}" | median) ms (each: ${times[*]})"
echo "resident memory:      $(printf '%s\n' "${rss[@]}" | median) KiB (each: ${rss[*]})"
echo "peak resident memory: $(printf '%s\n' "${peak[@]}" | median) KiB (each: ${peak[*]})"
