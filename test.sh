#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs the whole suite headless, checks formatting and clang-tidy
# (scripts/lint.sh), then builds the tests that start threads
# with ThreadSanitizer and runs them; as root, also builds, installs, uses
# and purges the Debian packages (scripts/install_test.sh). Exits non-zero
# on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/check_layers.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=ON -DTOLVANE_TESTS=ON >/dev/null
cmake --build "$BUILD"
(
  cd "$BUILD"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j2 --timeout 600
)
# Formatting of every C++ file; clang-tidy on the files changed in the working
# tree and the last commit.
./scripts/lint.sh "$BUILD"

TSAN_BUILD=build/tsan
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_SANITIZE=thread -DTOLVANE_TESTS=ON >/dev/null
cmake --build "$TSAN_BUILD" --target threaded_tests
(
  cd "$TSAN_BUILD"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --output-on-failure -j2 --timeout 600 --no-tests=ignore
)

# The Debian packages: built, checked with lintian, installed, used and
# purged (scripts/install_test.sh). Installing needs root, as on CI's fresh
# machine; elsewhere this step is left out.
if [ "$(id -u)" -eq 0 ]; then
  ./scripts/install_test.sh
fi
