#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the program.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ccache pkg-config \
  qtbase5-dev qtbase5-dev-tools libxcb1-dev qttools5-dev-tools libqt5sql5-sqlite libqt5svg5-dev qtscript5-dev \
  qt5-image-formats-plugins libhunspell-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libjpeg-dev \
  hunspell-de-de hunspell-en-gb hunspell-en-us hunspell-es hunspell-el hunspell-ro hunspell-ru \
  qttranslations5-l10n \
  fonts-liberation fonts-dejavu-core fonts-symbola \
  qt5keychain-dev gnome-keyring dbus dbus-x11 libsecret-tools \
  poppler-utils xdg-utils desktop-file-utils shared-mime-info libfile-mimeinfo-perl libglib2.0-bin xvfb xauth x11-utils x11-apps imagemagick sqlite3 libsqlite3-dev libimage-exiftool-perl >/dev/null
# The FTP tests' local servers (openssl makes the TLS server's certificate), the upload
# benchmark's comparison and the report PDF benchmark's.
$SUDO apt-get install -y -qq --no-install-recommends python3-pyftpdlib curl openssl img2pdf >/dev/null
# The accessibility bus and a reader of it, for the test that reads drop-downs as a screen reader.
$SUDO apt-get install -y -qq --no-install-recommends at-spi2-core python3-pyatspi gir1.2-atspi-2.0 >/dev/null
