#!/usr/bin/env bash
# Builds the fuzz harnesses with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into the folder $1 (build/fuzz by default), runs
# each a fixed number of times from its seed files and writes one GoogleTest-
# style report per harness to $1/test-results/fuzz-NAME.xml. Inputs that
# crash are left in $1 as crash-*; keep them as regression files.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$(realpath -m "${1:-build/fuzz}")
runs=${KELPMILL_FUZZ_RUNS:-20000}
mkdir -p "$out/test-results"
status=0

# The portable sources a harness links with: everything but the platform layers,
# and of the application only its preferences file reader. A harness names the
# platform sources it needs beside its own file.
portable=(tonefile/*.cpp imaging/*.cpp framework/*.cpp app/XKMPreferences.cpp)

# report NAME SECONDS [FAILURE-TEXT]
report() {
  local name=$1 seconds=$2 failure=${3:-}
  local failures=0 body=""
  if [ -n "$failure" ]; then
    failures=1
    failure=$(printf '%s' "$failure" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/"/\&quot;/g')
    body="<failure message=\"$failure\"></failure>"
  fi
  cat >"$out/test-results/fuzz-$name.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="1" failures="$failures" errors="0" time="$seconds" name="AllTests">
  <testsuite name="Fuzz" tests="1" failures="$failures" errors="0" time="$seconds">
    <testcase name="$name" status="run" result="completed" time="$seconds" classname="Fuzz">$body</testcase>
  </testsuite>
</testsuites>
XML
}

# fuzz NAME "HARNESS [SOURCE...]" MEMORY-LIMIT-MB SEED-FOLDER...
fuzz() {
  local name=$1 memory=$3
  local -a harness
  read -ra harness <<<"$2"
  shift 3
  local binary="$out/fuzz-$name" corpus="$out/corpus-$name" log="$out/fuzz-$name.log"
  local start=$SECONDS
  mkdir -p "$corpus"
  echo "fuzz-$name: build"
  if ! clang++ -std=c++17 -g -O1 -w -I. -fsanitize=fuzzer,address,undefined \
      -fno-sanitize-recover=undefined "${harness[@]}" "${portable[@]}" -lpng -lz -o "$binary" \
      >"$log" 2>&1; then
    cat "$log"
    report "$name" $((SECONDS - start)) "the harness did not build"
    status=1
    return
  fi
  echo "fuzz-$name: $runs runs"
  # A small quarantine keeps the sanitizer's own memory well inside the limit.
  if ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16} "$binary" -runs="$runs" -seed=1 \
      -max_len=65536 -rss_limit_mb="$memory" -artifact_prefix="$out/" "$corpus" "$@" \
      >>"$log" 2>&1; then
    report "$name" $((SECONDS - start))
  else
    tail -40 "$log"
    report "$name" $((SECONDS - start)) "an input failed; see $log and $out/crash-*"
    status=1
  fi
}

fuzz bmp tests/fuzz/BitmapFuzz.cpp 2048 tests/data/bmp/valid tests/data/bmp/malformed
fuzz prefs tests/fuzz/PreferencesFuzz.cpp 2048 tests/data/prefs
# The reader inflates row by row whatever the image; a file that made it
# allocate for what its fields cannot hold fails on the memory limit.
fuzz tdt tests/fuzz/ToneDataFuzz.cpp 512 tests/data/tdt/valid tests/data/tdt/hostile
# The native PNG decoder with the program's own checks before it, compared
# with the program's streaming decoder; the import holds the image and one
# row, so the limit stays low.
fuzz png "tests/fuzz/PngFuzz.cpp tonefile/libpng/PPngDecoder.cpp" 512 tests/data/png/valid \
  tests/data/png/malformed
exit $status
