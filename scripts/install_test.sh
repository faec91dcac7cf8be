#!/usr/bin/env bash
# Builds the two Debian packages (scripts/package.sh), checks them with
# lintian (any error fails), installs them with apt, then uses what was
# installed: the server started by hand as its system user on a free
# loopback port with a temporary data directory (no systemd needed), and the
# game headless, with a fresh HOME and no DATA_DIR, which must keep its
# accounts file in the user's data directory and find its installed
# pictures. Purges both packages at the end, also on failure.
#
# Needs root (apt) and apt-get; skips with a message otherwise. Leaves the
# machine as it found it, except for the system user tolvane-server, which
# the package keeps on purge (as Debian packages do).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "install_test: skipped: installing packages needs root"
  exit 0
fi
if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg >/dev/null 2>&1; then
  echo "install_test: skipped: no apt-get here"
  exit 0
fi

start=$SECONDS
fail() {
  echo "install_test: FAILED: $*" >&2
  exit 1
}

mapfile -t debs < <(./scripts/package.sh)
client_deb="" server_deb=""
for d in "${debs[@]}"; do
  case "$(basename "$d")" in
    tolvane-server_*.deb) server_deb=$d ;;
    tolvane_*.deb) client_deb=$d ;;
  esac
done
[ -n "$client_deb" ] && [ -n "$server_deb" ] || fail "package.sh gave: ${debs[*]}"

# ---- What the packages hold ---------------------------------------------------------
client_files=$(dpkg-deb -c "$client_deb")
server_files=$(dpkg-deb -c "$server_deb")
if grep -E 'test_|/bench|tolvane-bot|tolvane-artgen|tolvane-map|\.a$' <<<"$client_files$server_files"; then
  fail "the packages hold build or test files (above)"
fi
grep -q ' \./usr/games/tolvane$' <<<"$client_files" || fail "no /usr/games/tolvane"
grep -q ' \./usr/bin/tolvane-server$' <<<"$server_files" || fail "no /usr/bin/tolvane-server"

echo "install_test: lintian"
lintian --fail-on error --tag-display-limit 0 "$client_deb" "$server_deb" ||
  fail "lintian reports errors (E: lines above)"

# ---- Install ------------------------------------------------------------------------
work=$(mktemp -d /tmp/tolvane-install-test.XXXXXX)
chmod 0755 "$work"  # apt's download user reads the packages from here
cp "$client_deb" "$server_deb" "$work/"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tolvane tolvane-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get purge -y -qq tolvane tolvane-server >/dev/null 2>&1 || true
echo "install_test: apt-get install"
apt-get install -y -qq "$work/$(basename "$client_deb")" "$work/$(basename "$server_deb")" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }

getent passwd tolvane-server >/dev/null || fail "no system user tolvane-server"
[ -f /etc/tolvane-server/server.conf ] || fail "no /etc/tolvane-server/server.conf"
desktop-file-validate /usr/share/applications/io.tolvane.Tolvane.desktop ||
  fail "the desktop entry is not valid"
appstreamcli validate --no-net --pedantic /usr/share/metainfo/io.tolvane.Tolvane.metainfo.xml \
  >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "the metainfo is not valid"; }
[ -f /usr/share/icons/hicolor/256x256/apps/io.tolvane.Tolvane.png ] || fail "no icon"
if command -v systemd-analyze >/dev/null 2>&1; then
  systemd-analyze verify /lib/systemd/system/tolvane-server.service ||
    fail "systemd-analyze finds fault with the unit"
fi

# ---- The installed server -----------------------------------------------------------
# Run by hand from a directory without tolvane-server.conf, it reads the
# installed settings file.
server_settings=$(cd "$work" && tolvane-server --print-settings) || fail "tolvane-server --print-settings"
grep -qx 'DATA_DIR = /var/lib/tolvane-server' <<<"$server_settings" ||
  fail "the installed server does not read /etc/tolvane-server/server.conf"

mkdir "$work/server-data"
chown tolvane-server:tolvane-server "$work/server-data"
log="$work/server.log"
(cd "$work/server-data" &&
  exec setpriv --reuid=tolvane-server --regid=tolvane-server --clear-groups \
    tolvane-server --address 127.0.0.1 --port 0 --data-dir "$work/server-data") 2>"$log" &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$log" >&2; fail "the installed server stopped"; }
  sleep 0.1
done
[ -n "$port" ] || { cat "$log" >&2; fail "the installed server did not start"; }

# First line of the answer to one GET.
http_status() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&3
  local line=""
  IFS= read -r -t 5 line <&3 || true
  exec 3>&-
  printf '%s\n' "${line%$'\r'}"
}
[[ "$(http_status /api/v1/health)" == "HTTP/1.1 200"* ]] || fail "no health answer on port $port"
[[ "$(http_status /register)" == "HTTP/1.1 200"* ]] || fail "no registration page"
[ -f "$work/server-data/tolvane.db" ] || fail "the database is not in the given data directory"

# ---- The installed game -------------------------------------------------------------
# A fresh user: no settings, no DATA_DIR; the local administrator entry makes
# the game write its accounts file before the splash screen.
run_game() {
  env -i PATH=/usr/bin:/bin:/usr/games HOME="$work/home" SDL_VIDEODRIVER=dummy \
    SDL_AUDIODRIVER=dummy TOLVANE_LOCAL_ADMIN_PASSWORD=install-test "$@"
}
mkdir -p "$work/home"
urls=(--api-base "http://127.0.0.1:$port/api/v1" --web-url "http://127.0.0.1:$port"
  --ws-url "ws://127.0.0.1:$port/ws/game")
help=$(run_game tolvane --help) || fail "tolvane --help"
grep -q 'XDG_DATA_HOME' <<<"$help" || fail "--help does not name the data directory"
run_game tolvane --headless --frames 5 "${urls[@]}" --local-admin-account admin ||
  fail "the installed game did not run"
[ -f "$work/home/.local/share/tolvane/accounts.json" ] ||
  fail "no accounts file in ~/.local/share/tolvane"
grep -q '"admin"' "$work/home/.local/share/tolvane/accounts.json" || fail "accounts file without admin"
run_game XDG_DATA_HOME="$work/xdg" tolvane --headless --frames 5 "${urls[@]}" \
  --local-admin-account admin || fail "the installed game did not run"
[ -f "$work/xdg/tolvane/accounts.json" ] || fail "no accounts file in \$XDG_DATA_HOME/tolvane"
[ ! -e /usr/games/tolvane_data ] || fail "the installed game wrote beside itself"

# The installed pictures: the same frame as the build tree's game draws.
shot=(--offline --headless --frames 3 --seed 7 --time 1700000000)
run_game tolvane "${shot[@]}" --screenshot "2:$work/installed.png" ||
  fail "the installed game did not play offline"
run_game "$PWD/build/package/tolvane" "${shot[@]}" --screenshot "2:$work/built.png" ||
  fail "the built game did not play offline"
cmp -s "$work/installed.png" "$work/built.png" ||
  fail "the installed game draws differently: are its pictures missing?"

kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly"
server_pid=""
grep -q 'database closed' "$log" || fail "the server did not close its database"

# ---- Purge --------------------------------------------------------------------------
apt-get purge -y -qq tolvane tolvane-server >/dev/null 2>&1 || fail "apt-get purge"
for f in /usr/games/tolvane /usr/bin/tolvane-server /etc/tolvane-server /usr/share/tolvane; do
  [ ! -e "$f" ] || fail "$f is left after the purge"
done

echo "install_test: passed in $((SECONDS - start)) s"
