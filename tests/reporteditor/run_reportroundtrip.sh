#!/usr/bin/env bash
# Fills a report in one program run under Xvfb, saves it, and reads it back in a new run.
set -euo pipefail
driver=$1
with_xvfb=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run TMPDIR=$home
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
file=$home/Rundreise.wl2
QT_QPA_PLATFORM=xcb "$with_xvfb" "$driver" fill "$file"
test -f "$file"
QT_QPA_PLATFORM=xcb "$with_xvfb" "$driver" check "$file"
