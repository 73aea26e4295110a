#!/usr/bin/env bash
# Runs a command in a private X server: with_xvfb.sh COMMAND [ARGS...]
# Xvfb picks a free display number itself and reports it once it accepts clients
# (-displayfd), so any number of runs at once never race for a display as "xvfb-run -a" does.
set -uo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${WERKOLOG_XVFB_SCREEN:-1280x900x24}" -nolisten tcp -noreset \
  3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# A loaded machine may take long to start the server: wait for its display line, or its end.
for _ in $(seq 1 1200); do
  [ "$(cat "$dir/display" 2>/dev/null | wc -l)" -ge 1 ] && break
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with_xvfb: the X server ended before it accepted clients:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
display=$(head -n 1 "$dir/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "with_xvfb: the X server did not accept clients within 120 s" >&2
  exit 1
fi
export DISPLAY=":$display"
"$@"
