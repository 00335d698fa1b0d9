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
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: Kelpmill runs on a virtual display (Xvfb :${KELPMILL_XVFB_DISPLAY:-97})."
fi
kelpmill_wine_ready
exec wine build/win32/app/Kelpmill.exe "$@"
