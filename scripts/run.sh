#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine in code page 936, on the
# user's display or, when there is none, on a virtual one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/bootstrap.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)"
export KELPMILL_WINEPREFIX="$root/build/win32/wineprefix"
. scripts/wine-env.sh
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: Kelpmill runs on a virtual display (Xvfb :${KELPMILL_XVFB_DISPLAY:-97})."
fi
kelpmill_wine_ready
if [ -f build/win32/app/Kelpmill.exe ]; then
  exec wine build/win32/app/Kelpmill.exe "$@"
fi
echo "Kelpmill.exe is not built yet; the command-line tool is:"
ls build/win32/app/kelpmill-cli.exe 2>/dev/null || echo "(none yet)"
