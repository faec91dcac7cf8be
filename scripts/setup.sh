#!/usr/bin/env bash
# Installs every Debian package needed to build, test and play.
# Idempotent: does nothing when all packages are present; otherwise runs
# `apt-get update` once and installs what is missing (as root, or via sudo).
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # formatting and static analysis (scripts/lint.sh)
  clang-format clang-tidy
  # fuzzing (scripts/fuzz.sh): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # display, images, text
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev fontconfig fonts-dejavu-core
  # networking, data, crypto
  libcurl4-openssl-dev libboost-dev libssl-dev nlohmann-json3-dev libfmt-dev
  # game server
  libsqlite3-dev libsodium-dev
  # browser tests of the web pages
  chromium chromium-driver
  # Debian packages (scripts/package.sh, scripts/install_test.sh)
  dpkg-dev fakeroot file lintian appstream desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
