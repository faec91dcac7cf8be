#!/usr/bin/env bash
# Builds the release configuration and starts the game. Extra arguments are
# passed to the game (see `./run.sh --help`).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target tolvane
exec "$BUILD/tolvane" "$@"
