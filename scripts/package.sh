#!/usr/bin/env bash
# Installs what is missing and builds the Debian package solvane_<version>_<arch>.deb from
# the default build (build/default: configured and built here as far as the package needs
# it, so a build that is already there is reused), and the Windows installer
# Solvane-Setup-<version>.exe from the windows build (build/windows, likewise). Prints the
# installer's path and then, as its last line, the package's path.
#
# The package is made with the Debian tools that debhelper itself runs: cmake --install
# into a staging folder, dpkg-shlibdeps for the library dependencies, dpkg-gencontrol for
# the control file (from dist/debian/control and dist/debian/changelog) and dpkg-deb.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022

bash scripts/setup.sh
build=build/default
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" \
  --target solvane solvane-cli solvane_help solvane_icons solvane_man

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
logged=$(dpkg-parsechangelog -l dist/debian/changelog -S Version)
if [[ "$version" != "$logged" ]]; then
  echo "package.sh: the project is at version $version, dist/debian/changelog at $logged;" \
    "add a changelog entry for $version" >&2
  exit 1
fi

# debian/ and debian/solvane/ in a work folder: the layout the Debian tools expect.
work=$PWD/$build/package
stage=$work/debian/solvane
rm -rf "$work"
mkdir -p "$work/debian"
cp dist/debian/control dist/debian/changelog "$work/debian/"
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
# As dh_strip does: no symbols, no compiler notes.
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage"/usr/bin/*

# Debian's own documentation files, and the help's entry in the documentation index. The licence text is in the copyright file, so the
# separate LICENSE would be a second copy of it.
doc=$stage/usr/share/doc/solvane
cp dist/debian/copyright "$doc/copyright"
gzip -9 -n -c dist/debian/changelog >"$doc/changelog.gz"
rm -f "$doc/LICENSE"
mkdir -p "$stage/usr/share/doc-base"
cp dist/debian/doc-base "$stage/usr/share/doc-base/solvane"

# Owner write, everyone read, whatever the build's umask was.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/usr/bin/*

mkdir -p "$stage/DEBIAN"
(
  cd "$work"
  dpkg-shlibdeps -Tdebian/substvars debian/solvane/usr/bin/*
  dpkg-gencontrol -psolvane -v"$version" -Pdebian/solvane -Tdebian/substvars
)
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"

deb=$PWD/$build/solvane_${version}_$(dpkg --print-architecture).deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null

# The Windows installer (dist/windows/solvane.nsi), with the help PDF and the icon of the
# build above.
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target solvane_installer >/dev/null
echo "$PWD/build/windows/Solvane-Setup-$version.exe"
echo "$deb"
