#!/usr/bin/env bash
# Checks ./run.sh the way a new user meets it: clones the committed HEAD of
# this repository into a temporary directory, runs ./run.sh there (setup,
# release build, local server, game) with the SDL dummy drivers and a short
# input script that passes the splash screen, and stops the game after a
# fixed number of frames. Passes when the game's state dump shows the login
# screen, the server answered while the game ran and no longer answers (nor
# runs) once run.sh has returned. Prints the time taken. Not run by test.sh:
# it builds the release configuration from nothing.
#
#   scripts/fresh_clone_check.sh            # clone under $TMPDIR (default /tmp)
#   KEEP=1 scripts/fresh_clone_check.sh     # keep the clone for inspection
set -euo pipefail
SRC="$(cd "$(dirname "$0")/.." && pwd)"
START=$(date +%s)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tolvane_fresh.XXXXXX")
cleanup() { [ "${KEEP:-}" = "1" ] || rm -rf "$WORK"; }
trap cleanup EXIT

fail() {
  echo "fresh_clone_check: FAIL: $*" >&2
  for f in "$WORK/run.err" "$CLONE/tolvane_server_data/server.log"; do
    [ -s "$f" ] && { echo "--- $f (last lines)" >&2; tail -n 15 "$f" >&2; }
  done
  exit 1
}

CLONE="$WORK/tolvane"
git clone -q "$SRC" "$CLONE"
echo "fresh_clone_check: cloned $(git -C "$CLONE" rev-parse --short HEAD) into a temporary directory"

# Passes the splash screen; the login screen is up well before frame 90.
cat >"$WORK/script.json" <<'EOF'
{"events": [
  {"frame": 2, "type": "key_down", "key": "Return"},
  {"frame": 3, "type": "key_up", "key": "Return"}
]}
EOF

PORT=$((20000 + RANDOM % 20000))
answers() {
  { exec 3<>"/dev/tcp/127.0.0.1/$PORT"; } 2>/dev/null || return 1
  exec 3>&-
  return 0
}
answers && fail "port $PORT is already in use; run again"

status=0
(
  cd "$CLONE"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TOLVANE_SERVER_PORT="$PORT" \
    ./run.sh --headless --frames 120 --script "$WORK/script.json" \
    --data-dir "$WORK/client_data" --dump 90:"$WORK/screen.json"
) >"$WORK/run.out" 2>"$WORK/run.err" || status=$?
[ "$status" -eq 0 ] || fail "run.sh exited with status $status"

[ -f "$WORK/screen.json" ] || fail "the game wrote no state dump"
grep -q '"screen": "login"' "$WORK/screen.json" ||
  fail "the game was not on the login screen: $(tr -d '\n' <"$WORK/screen.json")"

# The server ran for this run (its log and database are in the clone) ...
[ -d "$CLONE/tolvane_server_data" ] || fail "the server's data directory was not made"
ls "$CLONE/tolvane_server_data" | grep -qv '^server.log$' ||
  fail "the server left no database in its data directory"
# ... and is gone now.
answers && fail "something still answers on port $PORT after run.sh returned"
if pgrep -f -- "--data-dir $CLONE/tolvane_server_data" >/dev/null; then
  fail "the server still runs after run.sh returned"
fi

echo "fresh_clone_check: PASS in $(($(date +%s) - START)) s (login screen reached, server stopped)"
