# Sourced by the scripts that start Windows programs: a Wine prefix inside the
# build tree, code page 936, no debug chatter, and a display (a virtual one
# when there is none). Expects KELPMILL_WINEPREFIX to be set.
export WINEPREFIX="${KELPMILL_WINEPREFIX:?}"
export WINEARCH=win32
export WINEDEBUG=-all
export LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="

kelpmill_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n=${KELPMILL_XVFB_DISPLAY:-97}
  export DISPLAY=":$n"
  if ! xdpyinfo >/dev/null 2>&1; then
    local lock=/tmp/kelpmill-xvfb-$n.lock
    (
      flock 9
      if ! xdpyinfo >/dev/null 2>&1; then
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
        setsid nohup Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 < /dev/null &
        for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      fi
    ) 9>"$lock"
  fi
}

kelpmill_wineprefix() {
  mkdir -p "$WINEPREFIX"
  local lock="$WINEPREFIX.lock"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w
    fi
    # Wine draws the caption buttons of windows it frames itself with its
    # Marlett font, which this packaging does not put where Wine looks.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
      cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
    fi
  ) 9>"$lock"
}

kelpmill_wine_ready() {
  kelpmill_display
  kelpmill_wineprefix
  # A persistent server keeps later starts quick; starting the prefix's
  # services here keeps them off the output of the first program.
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wineboot >/dev/null 2>&1 </dev/null || true
}
