#!/usr/bin/env bash
# Builds everything (native and Windows) and runs every test: the check that
# each preset's libraries link one way only, the native tests under the
# sanitizers, the Windows tests under Wine, the fuzz runs. Ends with the line
# "N passed, M failed"; exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh || { echo "0 passed, 1 failed"; exit 1; }

status=0
results=()

# Runs one configure/build/test round for a preset and records its reports:
# the library graph's check as the report "layers", then each test
# executable's, and ctest's record of how each executable exited.
run_preset() {
  local preset=$1
  local build="build/$preset"
  echo "== $preset: configure and build"
  rm -rf "$build/test-results" "$build/layers"
  mkdir -p "$build/layers"
  if ! cmake --preset "$preset" --graphviz="$build/layers/graph.dot" >"$build.configure.log" 2>&1; then
    cat "$build.configure.log"; echo "configure of $preset failed"; return 1
  fi
  mkdir -p "$build/test-results"
  echo "== $preset: library layers"
  python3 scripts/check-layers.py "$build/layers/graph.dot" \
    --report "$build/test-results/layers.xml" || status=1
  if ! cmake --build --preset "$preset" -j "$(nproc)"; then
    results+=("$build/test-results=layers")
    echo "build of $preset failed"; return 1
  fi
  local names
  names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: *//p' | paste -sd, -)
  results+=("$build/test-results=layers,$names")
  echo "== $preset: tests ($names)"
  ctest --preset "$preset" --output-junit "$root/$build/test-results/ctest-exits.xml" || status=1
  exits+=(--exits "$build/test-results/ctest-exits.xml")
}
exits=()

mkdir -p build
run_preset native || { status=1; results+=("build/native/test-results=build-native"); }

export KELPMILL_WINEPREFIX="$root/build/win32/wineprefix"
. scripts/wine-env.sh
# The Wine server and the virtual display started for the tests end with
# them, however the run ends.
trap kelpmill_stop_started EXIT
trap 'exit 130' INT TERM HUP
kelpmill_track_wineserver
kelpmill_wine_ready
run_preset win32 || { status=1; results+=("build/win32/test-results=build-win32"); }

# The fuzz runs come whatever went before; a run that writes no report at all
# counts as the failure "fuzz".
echo "== fuzz"
rm -rf build/fuzz/test-results
bash scripts/fuzz.sh build/fuzz || status=1
fuzzed=$(ls build/fuzz/test-results 2>/dev/null | sed -n 's/\.xml$//p' | paste -sd, -)
results+=("build/fuzz/test-results=${fuzzed:-fuzz}")

kelpmill_stop_started

echo "== results"
python3 scripts/count-results.py "${exits[@]}" "${results[@]}" || status=1
exit $status
