#!/usr/bin/env bash
# The game server under hostile clients: measures the relay latency of N
# ordinary bots on a quiet server, then again while another process keeps
# hundreds of connections open that never send a byte, game-channel
# connections that never authenticate, HTTP requests sent a byte a second,
# and clients flooding moves as fast as they can. Prints both reports and
# the ratio of the p99 latencies (goal: at most 2). Everything stays on
# 127.0.0.1; bounded to 1000 bots and 120 seconds.
#
#   bench/server_abuse.sh [BOTS=100] [SECONDS=20] [ABUSE=idle=300,unauth=100,slow=100,flood=5]
#
# Run it on a quiet machine (or with `nice -n -10` as root when other work
# must go on): the ratio compares two runs a minute apart.
set -euo pipefail
cd "$(dirname "$0")/.."
BOTS="${1:-100}"
SECS="${2:-20}"
ABUSE="${3:-idle=300,unauth=100,slow=100,flood=5}"
[ "$BOTS" -le 1000 ] && [ "$SECS" -le 120 ] || { echo "at most 1000 bots and 120 s" >&2; exit 2; }

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target tolvane-server tolvane-bot >/dev/null
BOT="$BUILD/server/tolvane-bot"

DATA=$(mktemp -d)
PORT=$((20000 + RANDOM % 20000))
"$BUILD/server/tolvane-server" --address 127.0.0.1 --port "$PORT" --data-dir "$DATA" \
  2>"$DATA/server.log" &
PID=$!
ABUSER=""
cleanup() {
  [ -n "$ABUSER" ] && kill "$ABUSER" 2>/dev/null || true
  kill -TERM "$PID" 2>/dev/null || true
  wait "$PID" 2>/dev/null || true
  rm -rf "$DATA"
}
trap cleanup EXIT
sleep 0.5
kill -0 "$PID"

p99() { sed -n 's/.*"relay_p99_ms": \([0-9.e+-]*\).*/\1/p'; }

# Accounts first (password hashing dominates), for the bots and the flooders.
"$BOT" --port "$PORT" --bots "$BOTS" --seconds 1 >/dev/null || true
"$BOT" --port "$PORT" --bots 0 --abuse "flood=${ABUSE##*flood=}" --seconds 1 >/dev/null 2>&1 || true

echo "== quiet: $BOTS bots for $SECS s"
QUIET=$("$BOT" --port "$PORT" --bots "$BOTS" --seconds "$SECS") || true
echo "$QUIET"

echo "== under abuse ($ABUSE)"
"$BOT" --port "$PORT" --bots 0 --abuse "$ABUSE" --seconds $((SECS + 15)) >"$DATA/abuse.json" &
ABUSER=$!
sleep 5
LOUD=$("$BOT" --port "$PORT" --bots "$BOTS" --seconds "$SECS") || true
echo "$LOUD"
wait "$ABUSER" || true
ABUSER=""
echo "== the hostile clients"
cat "$DATA/abuse.json"
echo "== server's cuts"
grep -o 'ws close [^ ]* .*' "$DATA/server.log" | sed 's/ws close [^ ]* //' | sort | uniq -c || true

Q=$(echo "$QUIET" | p99)
L=$(echo "$LOUD" | p99)
awk -v q="$Q" -v l="$L" 'BEGIN {
  r = (q > 0) ? l / q : 0;
  printf "p99 quiet %.2f ms, under abuse %.2f ms: ratio %.2f (goal <= 2) %s\n", q, l, r,
         (r > 0 && r <= 2) ? "PASS" : "FAIL";
  exit !(r > 0 && r <= 2)
}'
