#!/bin/sh
# Runs a test program against a fresh, unlocked gnome-keyring on a private session bus,
# with a home of its own, so the user's keyring is never touched.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export WERKOLOG_TEST_KEYRING=1
dbus-run-session -- sh -c 'printf "%s" keyring-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
