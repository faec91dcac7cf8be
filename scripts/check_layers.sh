#!/usr/bin/env bash
# Checks that the source folders depend on each other in one direction only:
#   common  <-  gfx, engine  <-  ui  <-  game  <-  app
# A file may include headers of its own folder and of the folders below it.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
check() {
  local dir=$1
  shift
  local pattern
  pattern=$(printf '|%s' "$@")
  pattern="#include \"(${pattern:1})/"
  if grep -rnE "$pattern" "src/$dir" 2>/dev/null; then
    echo "check_layers: src/$dir must not include from: $*" >&2
    status=1
  fi
}
check common gfx engine ui game app
check gfx engine ui game app
check engine ui game app
check ui game app
check game app
exit $status
