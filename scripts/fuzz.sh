#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build/fuzz, TOLVANE_FUZZ=ON)
# and runs each for SECONDS (default 600), one after the other, at low
# priority so that other builds keep the CPU:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]      (default: every target)
#
# Each target starts from a copy of fuzz/corpus/<target>/ and
# fuzz/regressions/<target>/ in build/fuzz/corpus/<target>/ (the repository's
# corpus is not touched; inputs found in earlier runs are kept there), with
# fuzz/dict/<target>.dict when present. Crashing, leaking or hanging inputs go
# to build/fuzz/findings/<target>/, the fuzzer's output to
# build/fuzz/logs/<target>.log. At the end a table gives, per target, the
# seconds run, executions, executions per second, coverage (edges), features,
# corpus size and findings. Exits 1 when any target has a finding or did
# not run.
#
# FUZZ_BUILD_DIR names another build directory (default build/fuzz).
# FUZZ_NO_BUILD=1 runs the programs already built, without configuring or
# building (while another build of build/fuzz is under way).
#
# A finding is a bug: fix it, then keep its input in fuzz/regressions/<target>/
# so that ./test.sh replays it (the CTest test fuzz_replay_<target>).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
all_targets=()
for d in fuzz/corpus/*/; do all_targets+=("$(basename "$d")"); done
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [ -d "fuzz/corpus/$t" ] || { echo "fuzz: unknown target $t (known: ${all_targets[*]})" >&2; exit 2; }
done

BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  ./scripts/setup.sh
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVANE_FUZZ=ON -DTOLVANE_TESTS=OFF >/dev/null
  nice -n 10 cmake --build "$BUILD" -j2 --target fuzz_targets
fi

root=$(pwd)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$BUILD/logs" "$BUILD/tmp"
summary=()
failed=0
for t in "${targets[@]}"; do
  corpus="$BUILD/corpus/$t"
  findings="$BUILD/findings/$t"
  log="$BUILD/logs/$t.log"
  mkdir -p "$corpus" "$findings"
  for f in "fuzz/corpus/$t"/* "fuzz/regressions/$t"/*; do
    [ -f "$f" ] || continue
    case "$(basename "$f")" in README* | .*) continue ;; esac
    cp -n "$f" "$corpus/" 2>/dev/null || true
  done
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=("-dict=$root/fuzz/dict/$t.dict")
  before=$(find "$findings" -type f | wc -l)
  echo "fuzz: $t for ${seconds}s" >&2
  start=$(date +%s)
  # The code under test writes its scratch files below the build directory.
  (cd "$BUILD/tmp" && TMPDIR="$root/$BUILD/tmp" nice -n 15 "$root/$BUILD/fuzz/fuzz_$t" \
    -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=3072 \
    -artifact_prefix="$root/$findings/" "${dict[@]}" "$root/$corpus") >"$log" 2>&1 || true
  ran=$(($(date +%s) - start))
  # (A run that stopped at once, e.g. on a bad dictionary, has no figures.)
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -1)
  if [ -z "$execs" ]; then
    execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  fi
  execs=${execs:-0}
  if [ "$execs" -eq 0 ]; then
    echo "fuzz: $t did not run; see $log" >&2
    failed=1
  fi
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | awk '{print $2}' || true)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | awk '{print $2}' || true)
  size=$(find "$corpus" -type f | wc -l)
  found=$(($(find "$findings" -type f | wc -l) - before))
  [ "$found" -eq 0 ] || failed=1
  rate=$((execs / (ran > 0 ? ran : 1)))
  summary+=("$(printf '%-22s %6s %12s %8s %7s %8s %7s %8s' "$t" "$ran" "$execs" "$rate" "${cov:-?}" "${ft:-?}" "$size" "$found")")
done

printf '%-22s %6s %12s %8s %7s %8s %7s %8s\n' target seconds executions exec/s cov features corpus findings
printf '%s\n' "${summary[@]}"
if [ $failed -ne 0 ]; then
  echo "fuzz: findings in $BUILD/findings/ (the logs in $BUILD/logs/ show each)" >&2
  exit 1
fi
