#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build and test tools is missing.
# Does nothing when everything is present. Works as root and through sudo.
set -euo pipefail

packages=(
  cmake make g++               # build
  clang-format clang-tidy       # the house format and the core's checks
  libgtest-dev libgmock-dev     # tests
  qt6-base-dev                  # the window
  qt6-svg-dev                   # the scalable icon, drawn at build time
  fonts-dejavu-core             # a font with wide Unicode coverage for the lists
  fonts-liberation2             # metric-compatible stand-ins for the window's fonts
  qt6-translations-l10n         # German texts of Qt's own dialogs and buttons
  libbenchmark-dev              # benchmarks
  clang libclang-rt-14-dev      # fuzz targets (libFuzzer)
  dpkg-dev debhelper            # the Debian package (dpkg-buildpackage, debian/rules)
  devscripts                    # hardening-check for the package's programs
  lintian desktop-file-utils appstream poppler-utils man-db  # checks of the package
  g++-mingw-w64-x86-64-posix googletest wine wine64  # Windows build (cross) and its tests
  xvfb fonts-wine               # the Windows window's tests under Wine: an X display, and
                                # Wine's fonts (Tahoma, MS Sans Serif, the caption's Marlett)
  xauth xdotool xclip           # the Qt window on that display: X key events into it, a
                                # second owner of the clipboard, and
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0  # read by a screen reader's means (AT-SPI)
  nsis                          # the Windows installer (makensis)
  libfuse3-dev fuse3            # the delaying share the benchmark and a test mount
  dovecot-imapd python3         # a real IMAP server reads restored Maildir dates (its imap
                                # program on a pipe: tests/dovecot)
  "$@"                          # extras a caller asks for (e.g. xvfb xauth)
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

# Installing Dovecot may start its daemon (where the machine runs services): the tests need
# only its imap program, so a daemon that wasn't running before is stopped by its pid.
if [[ " ${missing[*]} " == *" dovecot-imapd "* ]]; then
  pidfile=/run/dovecot/master.pid
  if [[ -s $pidfile ]]; then
    pid=$(cat "$pidfile")
    echo "Stopping the Dovecot daemon the package started (pid $pid)"
    "${sudo[@]}" kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do "${sudo[@]}" kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
fi
