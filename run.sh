#!/usr/bin/env bash
# Builds the release configuration, starts the game server on loopback in the
# background (its data in ./tolvane_server_data), waits until it answers,
# starts the game pointed at it, and stops the server when the game exits.
# Extra arguments are passed to the game (see `./run.sh --help`).
#
#   TOLVANE_SERVER_PORT   port of the local server (default 8000)
#   TOLVANE_NO_SERVER=1   start only the game (e.g. to play on a remote server
#                         named in tolvane.conf or TOLVANE_API_BASE etc.)
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target tolvane tolvane-server

if [ "${TOLVANE_NO_SERVER:-}" = "1" ]; then
  exec "$BUILD/tolvane" "$@"
fi

PORT="${TOLVANE_SERVER_PORT:-8000}"
DATA_DIR="$PWD/tolvane_server_data"
mkdir -p "$DATA_DIR"
LOG="$DATA_DIR/server.log"

# Answers when something serves the health endpoint on the port.
answers() {
  { exec 3<>"/dev/tcp/127.0.0.1/$PORT"; } 2>/dev/null || return 1
  printf 'GET /api/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  local status
  IFS= read -r -t 2 status <&3 || true
  exec 3>&-
  [[ "$status" == "HTTP/1.1 200"* ]]
}

SERVER_PID=""
stop_server() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if answers; then
  echo "run.sh: a server already answers on port $PORT; using it" >&2
else
  "$BUILD/server/tolvane-server" --address 127.0.0.1 --port "$PORT" --data-dir "$DATA_DIR" \
    2>>"$LOG" &
  SERVER_PID=$!
  for _ in $(seq 1 100); do
    answers && break
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
      echo "run.sh: the server did not start; its log is $LOG:" >&2
      tail -n 5 "$LOG" >&2
      exit 1
    fi
    sleep 0.1
  done
  answers || { echo "run.sh: the server does not answer on port $PORT" >&2; exit 1; }
fi

export TOLVANE_API_BASE="http://127.0.0.1:$PORT/api/v1"
export TOLVANE_WEB_URL="http://127.0.0.1:$PORT"
export TOLVANE_WS_URL="ws://127.0.0.1:$PORT/ws/game"
status=0
"$BUILD/tolvane" "$@" || status=$?
exit "$status"
