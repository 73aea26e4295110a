#!/usr/bin/env bash
# Runs a command with the accessibility bus up, as a desktop session starts it for a screen
# reader: with_atspi_bus.sh COMMAND [ARGS...], inside an X server and a session bus of its own.
# Qt's bridge only watches for the bus; something has to start it first.
set -uo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "with_atspi_bus: needs its own session bus and X server (dbus-run-session, with_xvfb.sh)" >&2
  exit 1
fi
# The bus's socket goes below the runtime folder: this run's own, never another run's.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
if ! address=$(timeout 30 dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
  org.a11y.Bus.GetAddress 2>&1); then
  echo "with_atspi_bus: the accessibility bus did not start (at-spi2-core): $address" >&2
  exit 1
fi
"$@"
