#!/usr/bin/env bash
# Installs the built program into a throw-away prefix and checks what the desktop sees: the
# desktop entry passes desktop-file-validate, a diary (also renamed) is of the program's file
# type while other SQLite files are not, and the installed program finds its dictionaries and
# sample project under <prefix>/share/werkolog.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install"; }

for f in bin/werkolog share/werkolog/Scripts/print-entries.js share/werkolog/Dictionaries/kqr_DE.dic \
         share/werkolog/Projects/Musterprojekt.wl2 share/werkolog/reports/ProjectDataReport.xml \
         share/applications/de.quelmar.Werkolog.desktop share/mime/packages/de.quelmar.Werkolog.xml \
         share/icons/hicolor/256x256/apps/de.quelmar.Werkolog.png \
         share/icons/hicolor/48x48/mimetypes/application-x-werkolog.png; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done

entry=$prefix/share/applications/de.quelmar.Werkolog.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx "Exec=\"$prefix/bin/werkolog\" %f" "$entry" || fail "the entry does not start the installed program: $(grep Exec "$entry")"
echo "ok: desktop-file-validate clean"

# Installed under a folder with a blank and an umlaut in its name, the entry still starts the
# program with the diary handed to it (the desktop's own launcher, without an X server).
spaced="$work/Mein Präfix"
cmake --install "$build" --prefix "$spaced" >"$work/install-spaced.log" || { cat "$work/install-spaced.log" >&2; fail "install into a folder with a blank"; }
spacedEntry=$spaced/share/applications/de.quelmar.Werkolog.desktop
report=$(desktop-file-validate "$spacedEntry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
cp "$spaced/share/werkolog/Projects/Musterprojekt.wl2" "$work/Halle Süd.wl2"
(
  home=$work/launch-home
  mkdir -p "$home/run" && chmod 700 "$home/run"
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run TMPDIR=$home
  export QT_QPA_PLATFORM=offscreen WERKOLOG_ENDPOINT_UPDATE=http://127.0.0.1:9
  gio launch "$spacedEntry" "$work/Halle Süd.wl2" 2>"$work/launch.log" || { cat "$work/launch.log" >&2; exit 1; }
) || fail "the entry of the program installed under \"$spaced\" does not start it"
lock="$work/Halle Süd.wl2.workingcopy.lock"
for i in $(seq 1 240); do [ -s "$lock" ] && break; sleep 0.5; done
[ -s "$lock" ] || fail "the program started by the entry did not open the diary"
kill "$(head -n 1 "$lock")" 2>/dev/null || true
echo "ok: the entry starts the program installed under a folder with a blank and an umlaut"

export XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=$prefix/share:/usr/share
update-mime-database "$prefix/share/mime"
cp "$prefix/share/werkolog/Projects/Musterprojekt.wl2" "$work/Baustelle Nord.wl2"
cp "$prefix/share/werkolog/Projects/Musterprojekt.wl2" "$work/Baustelle Nord Kopie"
sqlite3 "$work/fremd.sqlite" "CREATE TABLE t (x); INSERT INTO t VALUES (1);"
cp "$work/fremd.sqlite" "$work/fremd-ohne-endung"
expect() { # file type desktop
  local got
  got=$(XDG_CURRENT_DESKTOP=$3 xdg-mime query filetype "$1")
  [ "$got" = "$2" ] || fail "$3: $(basename "$1") is \"$got\", not \"$2\""
  echo "ok: $3: $(basename "$1") is $2"
}
for desktop in X-Generic GNOME; do
  expect "$work/Baustelle Nord.wl2" application/x-werkolog $desktop
  expect "$work/fremd-ohne-endung" application/vnd.sqlite3 $desktop
done
# Without its name a diary is known by its schema, which lies beyond the first 4 KB that GNOME's
# reader looks at: there it stays an SQLite database.
expect "$work/Baustelle Nord Kopie" application/x-werkolog X-Generic

# The installed program under a real X server. Started alone it reads its dictionary right after
# the window shows and brings up the welcome page two seconds later: a missing dictionary would
# have shown an error box by then. Started the way the entry starts it, it opens the diary.
# A private X server of its own display number: "xvfb-run -a" races other runs for one.
xserver=$(dirname "$0")/../common/with_xvfb.sh
if command -v Xvfb >/dev/null; then
  home=$work/home
  mkdir -p "$home/run" && chmod 700 "$home/run"
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run TMPDIR=$home
  export WERKOLOG_ENDPOINT_UPDATE=http://127.0.0.1:9
  unset QT_QPA_PLATFORM
  run() { # window-title-to-wait-for windows-file program-args...
    bash "$xserver" bash -c '
      expect=$1 out=$2; shift 2
      "$@" &
      pid=$!
      for i in $(seq 1 240); do
        if xwininfo -root -tree | grep -q "\"$expect\""; then break; fi
        sleep 0.5
      done
      xwininfo -root -tree > "$out"
      kill $pid 2>/dev/null || true
      wait $pid 2>/dev/null || true
    ' run "$@"
  }
  run "Starthilfe" "$work/alone.txt" "$prefix/bin/werkolog"
  grep -q '"Starthilfe"' "$work/alone.txt" || fail "the installed program did not come up to its welcome page"
  if grep -q '"Fehler"' "$work/alone.txt"; then fail "the installed program shows an error box"; fi
  run "Baustelle Nord.wl2 - Werkolog" "$work/diary.txt" "$prefix/bin/werkolog" "$work/Baustelle Nord.wl2"
  grep -q '"Baustelle Nord.wl2 - Werkolog"' "$work/diary.txt" || fail "the installed program did not open the diary"
  echo "ok: the installed program finds its files and opens the diary"
fi
