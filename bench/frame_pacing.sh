#!/usr/bin/env bash
# Measures the frame pacing of the real program in a real window: plays
# FRAMES frames (default 1200, i.e. 20 s at 60 frames per second) under a
# virtual X server and prints the elapsed time and the frame rate.
# Needs Xvfb (Debian package xvfb) and a release build (./run.sh builds one).
set -euo pipefail
cd "$(dirname "$0")/.."
FRAMES=${FRAMES:-1200}
BIN=${BIN:-build/release/tolvane}
if ! command -v xvfb-run >/dev/null; then
  echo "frame_pacing: needs xvfb-run (apt-get install xvfb)" >&2
  exit 1
fi
if [ ! -x "$BIN" ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
  cmake --build build/release --target tolvane
fi
character=$(mktemp)
trap 'rm -f "$character"' EXIT
echo '{"name": "Pacer"}' >"$character"
start=$(date +%s.%N)
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x800x24" \
  "$BIN" --frames "$FRAMES" --character "$character" >/dev/null
end=$(date +%s.%N)
python3 - "$start" "$end" "$FRAMES" <<'PY'
import sys
start, end, frames = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
# Start-up and the X server's own start are inside the measured time; the
# expected figure is frames / 60 seconds.
secs = end - start
print(f"{frames} frames in {secs:.3f} s: {frames / secs:.2f} frames per second "
      f"(expected {frames / 60:.3f} s)")
PY
