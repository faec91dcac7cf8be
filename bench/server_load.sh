#!/usr/bin/env bash
# Load benchmark of the game server on loopback: starts a release
# tolvane-server on a free port with a fresh data directory, runs tolvane-bot
# with N bots for S seconds, samples the server's CPU time and resident memory,
# prints the bot's report with those figures added (and the bot process's own
# CPU and the load average), and stops the server.
# Bounded: at most 2000 bots and 300 seconds; everything stays on 127.0.0.1.
#
#   bench/server_load.sh [BOTS=100] [SECONDS=30]
#
#   SERVER_THREADS and BOT_THREADS (default 1 each) set the network threads
#   of each side. On a 2-core machine running both, one thread each relays
#   faster than two: every message handed to another thread costs a wake-up,
#   and a server with one thread runs its connections without strands.
#   SAMPLES=FILE keeps every latency sample in FILE, one line each: when the
#   move was sent (ms into the measured part), its latency (ms), the mover's
#   and the receiver's character ids.
set -euo pipefail
cd "$(dirname "$0")/.."
BOTS="${1:-100}"
SECS="${2:-30}"
SERVER_THREADS="${SERVER_THREADS:-1}"
BOT_THREADS="${BOT_THREADS:-1}"
SAMPLES="${SAMPLES:-}"
[ "$BOTS" -le 2000 ] && [ "$SECS" -le 300 ] || { echo "at most 2000 bots and 300 s" >&2; exit 2; }

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target tolvane-server tolvane-bot >/dev/null

DATA=$(mktemp -d)
PORT=$((20000 + RANDOM % 20000))
"$BUILD/server/tolvane-server" --address 127.0.0.1 --port "$PORT" --data-dir "$DATA" \
  --threads "$SERVER_THREADS" \
  2>"$DATA/server.log" &
PID=$!
cleanup() { kill -TERM "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; rm -rf "$DATA"; }
trap cleanup EXIT
sleep 0.5
kill -0 "$PID"

HZ=$(getconf CLK_TCK)
# Samples every half second: time, the server's CPU ticks and resident memory,
# and the bot's CPU ticks (0 before it starts).
BOT_PID_FILE="$DATA/bot.pid"
(
  while kill -0 "$PID" 2>/dev/null; do
    BP=$(cat "$BOT_PID_FILE" 2>/dev/null || true)
    BT=0
    [ -n "$BP" ] && BT=$(awk '{print $14 + $15}' "/proc/$BP/stat" 2>/dev/null || echo 0)
    echo "$(date +%s.%N) $(awk '{print $14 + $15}' "/proc/$PID/stat") \
$(awk '/VmRSS/ {print $2}' "/proc/$PID/status") $BT"
    sleep 0.5
  done
) >"$DATA/samples" &
SAMPLER=$!

# Accounts first (password hashing dominates), so the measured run is play only.
"$BUILD/server/tolvane-bot" --port "$PORT" --bots "$BOTS" --seconds 1 >/dev/null || true
"$BUILD/server/tolvane-bot" --port "$PORT" --bots "$BOTS" --seconds "$SECS" \
  --threads "$BOT_THREADS" ${SAMPLES:+--samples "$SAMPLES"} >"$DATA/report" &
echo $! >"$BOT_PID_FILE"
wait $! || true
W1=$(date +%s.%N)
sleep 0.6
kill "$SAMPLER" 2>/dev/null || true
REPORT=$(cat "$DATA/report")
PEAK_RSS=$(awk '{print $3}' "$DATA/samples" | sort -n | tail -n 1)
# CPU over the measured part of the run only (the logins hash passwords): from
# the first sample inside it to the last sample with the bot still running.
MEASURED=$(echo "$REPORT" | awk -F': ' '/"relay_measured_seconds"/ {gsub(/,/, "", $2); print $2}')
read -r CPU BOT_CPU < <(awk -v w1="$W1" -v span="${MEASURED:-0}" -v hz="$HZ" '
  $1 >= w1 - span && $4 > 0 { if (!n++) { t0 = $1; s0 = $2; b0 = $4 } t1 = $1; s1 = $2; b1 = $4 }
  END { if (t1 > t0) printf "%.1f %.1f\n", 100 * (s1 - s0) / hz / (t1 - t0), 100 * (b1 - b0) / hz / (t1 - t0)
        else print "0 0" }' "$DATA/samples")
echo "$REPORT" | sed '$d'
echo "  ,\"server_cpu_percent\": $CPU"
echo "  ,\"server_peak_rss_kib\": ${PEAK_RSS:-0}"
echo "  ,\"bot_cpu_percent\": $BOT_CPU"
echo "  ,\"load_average\": \"$(cut -d' ' -f1-3 /proc/loadavg)\""
echo "}"
