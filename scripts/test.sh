#!/usr/bin/env bash
# Builds everything (native and Windows) and runs every test: the native tests
# under the sanitizers, the Windows tests under Wine, the fuzz runs. Ends with
# the line "N passed, M failed"; exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/bootstrap.sh || { echo "0 passed, 1 failed"; exit 1; }

status=0
results=()

# Runs one configure/build/test round for a preset and records its reports.
run_preset() {
  local preset=$1
  local build="build/$preset"
  echo "== $preset: configure and build"
  if ! cmake --preset "$preset" >"$build.configure.log" 2>&1; then
    cat "$build.configure.log"; echo "configure of $preset failed"; return 1
  fi
  if ! cmake --build --preset "$preset" -j "$(nproc)"; then
    echo "build of $preset failed"; return 1
  fi
  rm -rf "$build/test-results"
  mkdir -p "$build/test-results"
  local names
  names=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: *//p' | paste -sd, -)
  results+=("$build/test-results=$names")
  echo "== $preset: tests ($names)"
  ctest --preset "$preset" || status=1
}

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

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz"
  scripts/fuzz.sh build/fuzz || status=1
  results+=("build/fuzz/test-results=$(ls build/fuzz/test-results 2>/dev/null | sed 's/\.xml$//' | paste -sd, -)")
fi

kelpmill_stop_started

echo "== results"
python3 scripts/count-results.py "${results[@]}" || status=1
exit $status
