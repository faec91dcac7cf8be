#!/usr/bin/env bash
# Builds the Debian packages `tolvane` (the game) and `tolvane-server` (the
# game server as a systemd service) from a Release build for /usr in
# build/package, and prints the paths of the two .deb files, one a line.
#
#   scripts/package.sh            build both packages
#
# Needs dpkg-dev (dpkg-shlibdeps computes the library dependencies);
# scripts/setup.sh installs it. Compiler hardening flags are Debian's own
# (dpkg-buildflags).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

BUILD=build/package
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# No debugging information: the packages ship stripped programs.
export DEB_CXXFLAGS_MAINT_STRIP="-g" DEB_CPPFLAGS_MAINT_STRIP="-g"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_TESTS=OFF \
  -DTOLVANE_BENCH=OFF -DTOLVANE_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
nice -n 5 cmake --build "$BUILD" -j2
rm -f "$BUILD"/*.deb
(cd "$BUILD" && cpack -G DEB >cpack.log 2>&1) || {
  echo "package.sh: cpack failed; its output:" >&2
  cat "$BUILD/cpack.log" >&2
  exit 1
}
shopt -s nullglob
debs=("$PWD/$BUILD"/*.deb)
if [ ${#debs[@]} -ne 2 ]; then
  echo "package.sh: expected two packages, cpack made ${#debs[@]}; its output is $BUILD/cpack.log" >&2
  exit 1
fi
printf '%s\n' "${debs[@]}"
