#!/usr/bin/env bash
# Runs a Windows program under Wine for the build tree it lives in; CMake uses
# this as the emulator for the Windows tests and benchmarks.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
exe=$1
shift
if [ -z "${KELPMILL_WINEPREFIX:-}" ]; then
  # The build tree is the nearest folder above the program with a CMakeCache.
  dir=$(cd "$(dirname "$exe")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ "$dir" = / ] && dir=$(cd "$(dirname "$exe")" && pwd)
  KELPMILL_WINEPREFIX="$dir/wineprefix"
fi
. "$here/wine-env.sh"
kelpmill_wine_ready
# Wine's helper processes (services, the desktop) outlive the program and keep
# whatever output they inherited open; through a file, the caller's pipe closes
# when the program ends.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
wine "$exe" "$@" >"$out" 2>&1 </dev/null || status=$?
cat "$out"
exit $status
