#!/usr/bin/env bash
# What playing costs the machine: the whole process's CPU while the real
# program plays in a real window under a virtual X server, by day and at
# night, visible and hidden (the window unmapped, as a minimised window is),
# and the time from launch to the first frame.
#
#   bench/play_cpu.sh [SECONDS=20] [LAUNCHES=5]
#
# CPU is sampled from /proc over SECONDS after a 3-second settling time and
# given in % of one core (bench/frame_pacing.sh measures the frame rate). Start-up is
# the median, over LAUNCHES runs, of the time from launch to the first frame
# presented (told by the state dump written right after it). Needs Xvfb (package xvfb) and, for the hidden rows,
# xdotool; uses the release build (./run.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
SECS="${1:-20}"
LAUNCHES="${2:-5}"
BIN=${BIN:-build/release/tolvane}
command -v Xvfb >/dev/null || { echo "play_cpu: needs Xvfb (apt-get install xvfb)" >&2; exit 1; }
if [ ! -x "$BIN" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
  cmake --build build/release --target tolvane
fi

WORK=$(mktemp -d)
DISPLAY_NUM=$((90 + RANDOM % 100))
Xvfb ":$DISPLAY_NUM" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
cleanup() { kill "$XPID" 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
export DISPLAY=":$DISPLAY_NUM" SDL_AUDIODRIVER=dummy
sleep 1
echo '{"name": "Medidor"}' >"$WORK/character.json"
HZ=$(getconf CLK_TCK)
DAY=$(date -d "today 12:00" +%s)
NIGHT=$(date -d "today 23:30" +%s)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One row: WHEN (epoch seconds), HIDDEN (0/1).
measure() {
  local when=$1 hidden=$2 frames=$(((SECS + 6) * 60))
  "$BIN" --character "$WORK/character.json" --time "$when" --frames "$frames" >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  if [ "$hidden" = 1 ]; then
    if ! command -v xdotool >/dev/null; then
      kill "$pid"; wait "$pid" 2>/dev/null || true
      echo "n/a (needs xdotool)"; return
    fi
    # Found first, then unmapped: xdotool's chained form does not reliably
    # unmap the window it found.
    local wid
    wid=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$wid" ] && xdotool windowunmap "$wid" >/dev/null 2>&1 || true
  fi
  sleep 1
  local t0 w0 t1 w1
  t0=$(ticks "$pid"); w0=$(date +%s.%N)
  sleep "$SECS"
  t1=$(ticks "$pid"); w1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$t0" -v b="$t1" -v hz="$HZ" -v w0="$w0" -v w1="$w1" \
    'BEGIN { printf "%.1f %% of one core", 100 * (b - a) / hz / (w1 - w0) }'
}

echo "CPU over $SECS s of play in a 1040 x 640 window (Xvfb):"
printf "  %-16s %s\n" "day, visible" "$(measure "$DAY" 0)"
printf "  %-16s %s\n" "night, visible" "$(measure "$NIGHT" 0)"
printf "  %-16s %s\n" "day, hidden" "$(measure "$DAY" 1)"
printf "  %-16s %s\n" "night, hidden" "$(measure "$NIGHT" 1)"

times=()
for _ in $(seq "$LAUNCHES"); do
  rm -f "$WORK/first.json"
  s=$(date +%s.%N)
  "$BIN" --character "$WORK/character.json" --time "$DAY" --frames 1 \
    --dump "0:$WORK/first.json" >/dev/null 2>&1
  # The state dump is written right after the first frame is presented.
  times+=($(awk -v s="$s" -v f="$(stat -c %.9Y "$WORK/first.json")" \
    'BEGIN { printf "%d", (f - s) * 1000 }'))
done
sorted=$(printf "%s\n" "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf "%s\n" "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}')
echo "Launch to first frame, $LAUNCHES launches: median $median ms (all: $sorted)"
