#!/usr/bin/env bash
# Load benchmark of the game server on loopback: starts a release
# tolvane-server on a free port with a fresh data directory, runs tolvane-bot
# with N bots for S seconds, samples the server's CPU time and resident memory,
# prints the bot's report with those figures added, and stops the server.
# Bounded: at most 2000 bots and 300 seconds; everything stays on 127.0.0.1.
#
#   bench/server_load.sh [BOTS=100] [SECONDS=30]
#
#   SERVER_THREADS and BOT_THREADS (default 1 each) set the network threads
#   of each side. On a 2-core machine running both, one thread each relays
#   faster than two: every message handed to another thread costs a wake-up,
#   and a server with one thread runs its connections without strands.
set -euo pipefail
cd "$(dirname "$0")/.."
BOTS="${1:-100}"
SECS="${2:-30}"
SERVER_THREADS="${SERVER_THREADS:-1}"
BOT_THREADS="${BOT_THREADS:-1}"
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

ticks() { awk '{print $14 + $15}' "/proc/$PID/stat"; }
HZ=$(getconf CLK_TCK)
PEAK_RSS=0
(
  while kill -0 "$PID" 2>/dev/null; do
    grep VmRSS "/proc/$PID/status" | awk '{print $2}'
    sleep 0.5
  done
) >"$DATA/rss" &
SAMPLER=$!

# Accounts first (password hashing dominates), so the measured run is play only.
"$BUILD/server/tolvane-bot" --port "$PORT" --bots "$BOTS" --seconds 1 >/dev/null || true
T0=$(ticks)
W0=$(date +%s.%N)
REPORT=$("$BUILD/server/tolvane-bot" --port "$PORT" --bots "$BOTS" --seconds "$SECS" \
  --threads "$BOT_THREADS") || true
T1=$(ticks)
W1=$(date +%s.%N)
kill "$SAMPLER" 2>/dev/null || true
PEAK_RSS=$(sort -n "$DATA/rss" | tail -n 1)
CPU=$(awk -v a="$T0" -v b="$T1" -v hz="$HZ" -v w0="$W0" -v w1="$W1" \
  'BEGIN { printf "%.1f", 100 * (b - a) / hz / (w1 - w0) }')
echo "$REPORT" | sed '$d'
echo "  ,\"server_cpu_percent\": $CPU"
echo "  ,\"server_peak_rss_kib\": ${PEAK_RSS:-0}"
echo "}"
