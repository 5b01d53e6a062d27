#!/usr/bin/env bash
# Installs what is missing and builds the Debian package solvane_<version>_<arch>.deb the way
# Debian builds packages: dpkg-buildpackage runs debian/rules (debhelper, with Debian's
# build and hardening flags) in a copy of the source tree under build/debian, where the
# package lands too. Then builds the Windows installer Solvane-Setup-<version>.exe from the
# windows build (build/windows). Prints the installer's path and then, as its last line, the
# package's path; with --deb-only, makes and prints only the package.
#
# The package build configures and builds on its own, without the tests (nocheck: the test
# run builds and runs them in build/default), and leaves the source tree as it is. Its
# SOURCE_DATE_EPOCH is the time of the last commit, so one commit gives the same package
# byte for byte wherever and whenever it is built. Its log is build/debian/build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022

bash scripts/setup.sh

# The version is set in project(); the changelog must have an entry for it.
version=$(sed -n 's/^project(Solvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
logged=$(dpkg-parsechangelog -S Version)
if [[ "$version" != "$logged" ]]; then
  echo "package.sh: the project is at version $version (project() in CMakeLists.txt)," \
    "debian/changelog at $logged; add a changelog entry for $version" >&2
  exit 1
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
else
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
fi
export SOURCE_DATE_EPOCH

out=$PWD/build/debian
source=$out/solvane-$version
rm -rf "$out"
mkdir -p "$source"
# The source files as they are now, committed or not, without any build folder.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -co --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null
else
  tar --exclude=./build -cf - .
fi | tar -xf - -C "$source"

export DEB_BUILD_OPTIONS="nocheck parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
if ! (cd "$source" && dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "package.sh: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
fi
rm -rf "$source"
deb=$out/solvane_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "package.sh: dpkg-buildpackage made no $deb" >&2; exit 1; }

if [[ ${1:-} == --deb-only ]]; then
  echo "$deb"
  exit 0
fi

# The Windows installer (dist/windows/solvane.nsi), with the help PDF and the icon of the
# default build; the help is made again there, so that it carries SOURCE_DATE_EPOCH too.
rm -f build/default/ui/qt/Solvane-Hilfe.pdf
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target solvane_installer >/dev/null
echo "$PWD/build/windows/Solvane-Setup-$version.exe"
echo "$deb"
