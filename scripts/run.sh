#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine in code page 936, on the
# user's display or, when there is none, on a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/bootstrap.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Kelpmill -j "$(nproc)"
# A prefix of its own, so the program keeps its preferences apart from the
# tests and can run while they do.
export KELPMILL_WINEPREFIX="$root/build/win32/wineprefix-run"
. scripts/wine-env.sh
had_display=${DISPLAY:-}
# When the program ends, so do the Wine server and the virtual display
# started for it.
trap kelpmill_stop_started EXIT
trap 'exit 130' INT TERM HUP
kelpmill_track_wineserver
kelpmill_wine_ready
if [ -z "$had_display" ]; then
  # A virtual display has no window manager: a Wine desktop frames the window.
  echo "No display: Kelpmill runs on a virtual display ($DISPLAY); see it with e.g. x11vnc -display $DISPLAY."
  wine explorer /desktop=Kelpmill,800x600 build/win32/app/Kelpmill.exe "$@"
else
  wine build/win32/app/Kelpmill.exe "$@"
fi
