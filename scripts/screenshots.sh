#!/usr/bin/env bash
# Headless screenshots of the world around the start tile, by day and by
# night, for the documentation: docs/day.png and docs/night.png; and the HUD
# with the character sheet and the enemy list open: docs/hud.png; and the
# game master's panel with three potions asked for: docs/gm_panel.png.
# Usage: scripts/screenshots.sh [path to the tolvane program]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${1:-build/release/tolvane}"
if [ ! -x "$BIN" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
  cmake --build build/release --target tolvane
  BIN=build/release/tolvane
fi
mkdir -p docs
# 1700006400 is the start of a day/night cycle (an even UTC hour).
"$BIN" --headless --seed 1 --asset-dir assets/ --time 1700007400 --frames 90 --screenshot 89:docs/day.png
"$BIN" --headless --seed 1 --asset-dir assets/ --time 1700011400 --frames 90 --screenshot 89:docs/night.png
# Near the merchant, the minimap dragged to the right of the view, F3 set.
script=$(mktemp)
character=$(mktemp)
trap 'rm -f "$script" "$character"' EXIT
echo '{"name": "Héroe", "col": 70, "row": 12, "hotkeys": {"F3": "exura"}}' >"$character"
cat >"$script" <<'JSON'
{"events": [
  {"frame": 5, "type": "mouse_down", "button": "left", "x": 115, "y": 115},
  {"frame": 6, "type": "mouse_move", "x": 400, "y": 115},
  {"frame": 7, "type": "mouse_move", "x": 705, "y": 115},
  {"frame": 8, "type": "mouse_up", "button": "left", "x": 705, "y": 115},
  {"frame": 10, "type": "key_down", "key": "C"},
  {"frame": 12, "type": "key_down", "key": "Tab"},
  {"frame": 14, "type": "mouse_move", "x": 600, "y": 300}
]}
JSON
"$BIN" --headless --seed 1 --asset-dir assets/ --time 1700007400 --frames 90 --script "$script" \
  --character "$character" --screenshot 89:docs/hud.png
# Game-master mode (G), the panel (I), "Poción HP" (row 4) selected and 3
# typed; the mouse rests on the row below it.
echo '{"name": "Gema", "col": 70, "row": 12}' >"$character"
cat >"$script" <<'JSON'
{"events": [
  {"frame": 5, "type": "key_down", "key": "G"},
  {"frame": 8, "type": "key_down", "key": "I"},
  {"frame": 10, "type": "mouse_down", "button": "left", "x": 515, "y": 311},
  {"frame": 10, "type": "mouse_up", "button": "left", "x": 515, "y": 311},
  {"frame": 12, "type": "key_down", "key": "Backspace"},
  {"frame": 13, "type": "text", "text": "3"},
  {"frame": 14, "type": "mouse_move", "x": 600, "y": 340}
]}
JSON
TOLVANE_ADMIN_ACCOUNTS=admin TOLVANE_GM_CHAR_NAME=gema \
  "$BIN" --headless --seed 1 --asset-dir assets/ --time 1700007400 --frames 30 --script "$script" \
  --character "$character" --account admin --screenshot 29:docs/gm_panel.png
echo "wrote docs/day.png, docs/night.png, docs/hud.png and docs/gm_panel.png"
