#!/usr/bin/env bash
# Starts the program under Xvfb twice: once empty, once with the sample project named on
# the command line; checks the main window's title through the X server and that the
# screen shows a painted window. Settings and temp files go to a fresh folder.
set -euo pipefail
program=$1
sample=$2
out=$3
with_xvfb=$4
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run TMPDIR=$home
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The program is killed at the end; work on a copy so its working copy and lock stay in
# the throw-away folder, never beside the built sample project.
cp "$sample" "$home/Musterprojekt.wl2"
sample=$home/Musterprojekt.wl2
unset QT_QPA_PLATFORM
# The start-up update check asks a closed port here, never the maker's server.
export WERKOLOG_ENDPOINT_UPDATE=http://127.0.0.1:9

check() { # title-to-expect screenshot-name program-args...
  local expect=$1 shot=$2
  shift 2
  # Waits for events, not for fixed times: the title in the window tree (a loaded machine may
  # take long to start the program), then a painted screen. Each wait has a budget that a machine
  # loaded far beyond its cores still meets; the first state seen ends it.
  "$with_xvfb" bash -c '
    "$0" "$@" &
    pid=$!
    for i in $(seq 1 600); do
      if xwininfo -root -tree | grep -q -- "\"$EXPECT\""; then break; fi
      kill -0 $pid 2>/dev/null || break
      sleep 0.25
    done
    for i in $(seq 1 240); do
      xwd -root -silent > "$OUT/$SHOT.xwd"
      [ "$(convert "$OUT/$SHOT.xwd" -format %k info:)" -ge 20 ] && break
      sleep 0.25
    done
    xwininfo -root -tree > "$OUT/$SHOT.windows.txt"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
  ' "$program" "$@"
  if ! grep -q -- "\"$expect\"" "$out/$shot.windows.txt"; then
    echo "FAIL: no window titled \"$expect\"" >&2
    cat "$out/$shot.windows.txt" >&2
    return 1
  fi
  # A painted window has many colours; a black or blank screen has one or two.
  local colours
  colours=$(convert "$out/$shot.xwd" -format %k info:)
  convert "$out/$shot.xwd" "$out/$shot.png"
  if [ "$colours" -lt 20 ]; then
    echo "FAIL: the screen of \"$expect\" shows only $colours colours" >&2
    return 1
  fi
  echo "ok: \"$expect\" ($colours colours, $out/$shot.png)"
}

export EXPECT OUT=$out SHOT
EXPECT="Neues Dokument - Werkolog" SHOT=empty check "Neues Dokument - Werkolog" empty
EXPECT="Musterprojekt.wl2 - Werkolog" SHOT=sample check "Musterprojekt.wl2 - Werkolog" sample -file "$sample"
