# Sourced by the scripts that start Windows programs: a Wine prefix inside the
# build tree, code page 936, no debug chatter, and a display (a virtual one
# when there is none). Expects KELPMILL_WINEPREFIX to be set.
export WINEPREFIX="${KELPMILL_WINEPREFIX:?}"
export WINEARCH=win32
export WINEDEBUG=-all
export LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="

# What this shell started, for kelpmill_stop_started: the virtual display's
# process id, and whether the prefix's Wine server was started here.
KELPMILL_STARTED_XVFB=""
KELPMILL_STARTED_WINESERVER=""

kelpmill_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n=${KELPMILL_XVFB_DISPLAY:-97}
  export DISPLAY=":$n"
  if ! xdpyinfo >/dev/null 2>&1; then
    local lock=/tmp/kelpmill-xvfb-$n.lock
    local started
    started=$(mktemp)
    (
      flock 9
      if ! xdpyinfo >/dev/null 2>&1; then
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
        setsid nohup Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 < /dev/null &
        echo $! >"$started"
        for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      fi
    ) 9>"$lock"
    KELPMILL_STARTED_XVFB=$(cat "$started")
    rm -f "$started"
  fi
}

# True while a Wine server serves the prefix: waiting for it to end does
# not return at once.
kelpmill_wineserver_running() {
  timeout 0.5 wineserver -w >/dev/null 2>&1 </dev/null
  [ $? -eq 124 ]
}

# Notes that the Wine server about to be started by kelpmill_wine_ready is
# this shell's, unless one already serves the prefix.
kelpmill_track_wineserver() {
  kelpmill_wineserver_running || KELPMILL_STARTED_WINESERVER=1
}

# Stops the Wine server and the virtual display that this shell started;
# what was running before is left alone.
kelpmill_stop_started() {
  if [ -n "$KELPMILL_STARTED_WINESERVER" ]; then
    wineserver -k >/dev/null 2>&1 || true
    KELPMILL_STARTED_WINESERVER=""
  fi
  if [ -n "$KELPMILL_STARTED_XVFB" ]; then
    # Only the process that is still the display started here.
    if [ "$(cat "/proc/$KELPMILL_STARTED_XVFB/comm" 2>/dev/null)" = Xvfb ]; then
      kill "$KELPMILL_STARTED_XVFB" 2>/dev/null || true
    fi
    KELPMILL_STARTED_XVFB=""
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
