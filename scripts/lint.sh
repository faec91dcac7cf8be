#!/usr/bin/env bash
# Checks the C++ sources against the repository's .clang-format and .clang-tidy.
#
#   scripts/lint.sh [--all] [--base REV] [BUILD_DIR]
#
# 1. Formatting: every tracked *.cpp and *.hpp must be formatted as clang-format
#    would; each file that is not is printed with the command that fixes it.
# 2. clang-tidy, with the compile database of BUILD_DIR (default build/test), on
#    the .cpp files changed in the working tree and in the last commit (or since
#    REV with --base, or every tracked file with --all); a changed header brings
#    in the .cpp beside it. Findings count only in the changed files (compiler
#    errors count anywhere). Files the compile database does not know are
#    skipped; tidy is skipped with a note when the database is missing.
#
# Exits non-zero when a file is misformatted or clang-tidy reports anything.
set -euo pipefail
cd "$(dirname "$0")/.."

all=0
base=""
build=build/test
while [ $# -gt 0 ]; do
  case "$1" in
    --all) all=1 ;;
    --base)
      [ $# -ge 2 ] || { echo "lint: --base needs a revision" >&2; exit 2; }
      base=$2
      shift
      ;;
    -h | --help)
      sed -n '2,16s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    -*) echo "lint: unknown option $1" >&2; exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done

status=0

# --- formatting ---------------------------------------------------------------
command -v clang-format >/dev/null || { echo "lint: clang-format is not installed (scripts/setup.sh)" >&2; exit 2; }
# One clang-format run over all files; each violation is reported as
# FILE:LINE:COL: error: code should be clang-formatted.
# (A tracked file deleted in the working tree is left out.)
format_out=$(git ls-files -z '*.cpp' '*.hpp' |
  while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done |
  xargs -0 clang-format --dry-run --Werror 2>&1) &&
  format_rc=0 || format_rc=$?
misformatted=0
while IFS= read -r file; do
  [ -n "$file" ] || continue
  echo "lint: $file is not formatted; fix: clang-format -i $file"
  misformatted=1
done < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$format_out" | sort -u)
if [ $format_rc -ne 0 ] && [ $misformatted -eq 0 ]; then
  printf '%s\n' "$format_out" >&2  # clang-format itself failed
  misformatted=1
fi
[ $misformatted -eq 0 ] || status=1

# --- clang-tidy ---------------------------------------------------------------
command -v clang-tidy >/dev/null || { echo "lint: clang-tidy is not installed (scripts/setup.sh)" >&2; exit 2; }
db="$build/compile_commands.json"
if [ ! -f "$db" ]; then
  echo "lint: no $db; clang-tidy skipped (configure $build first)" >&2
  exit $status
fi

if [ $all -eq 1 ]; then
  changed=$(git ls-files '*.cpp' '*.hpp')
else
  if [ -z "$base" ]; then
    # The last commit; when it is the only one, all of it (against the empty tree).
    if git rev-parse -q --verify HEAD~1 >/dev/null; then
      base=HEAD~1
    else
      base=$(git hash-object -t tree /dev/null)
    fi
  fi
  # Committed since base, changed in the working tree, and new untracked files.
  changed=$({
    git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.hpp'
    git ls-files --others --exclude-standard -- '*.cpp' '*.hpp'
  } | sort -u)
fi

# Sources to run on: the changed .cpp files, and for a changed header the .cpp
# beside it, when the compile database knows them (it holds absolute paths).
files=()
for file in $changed; do
  src=$file
  [[ $file == *.hpp ]] && src=${file%.hpp}.cpp
  [ -f "$src" ] || continue
  if grep -qF "$PWD/$src\"" "$db" && [[ " ${files[*]} " != *" $src "* ]]; then
    files+=("$src")
  fi
done

if [ ${#files[@]} -eq 0 ]; then
  echo "lint: no changed source file for clang-tidy" >&2
  exit $status
fi

# Only findings located in the changed files count: an untouched header that a
# changed file includes is not this change's business.
echo "lint: clang-tidy on ${#files[@]} file(s)" >&2
for file in "${files[@]}"; do
  # A finding is FILE:LINE:COL: warning|error: ... followed by its notes and
  # source excerpt; the count of suppressed warnings goes to stderr.
  out=$(clang-tidy --quiet -p "$build" "$file" 2>/dev/null) || true
  found=$(awk -v root="$PWD/" -v list="$changed" '
    BEGIN { n = split(list, names, "\n"); for (i = 1; i <= n; i++) keep[root names[i]] = 1 }
    /^[^ ]+:[0-9]+:[0-9]+: (warning|error): / {
      split($0, parts, ":"); show = (parts[1] in keep) || / error: /
    }
    show { print }
  ' <<<"$out")
  if [ -n "$found" ]; then
    printf '%s\n' "$found"
    status=1
  fi
done
exit $status
