#!/usr/bin/env bash
# Checks that one commit gives the same Debian package and the same Windows programs and
# installer wherever and whenever it is built: builds HEAD again in a fresh clone at another
# path, later, in another time zone, and compares what it makes byte for byte with what
# scripts/package.sh made here before (build/debian, build/windows). When this tree holds
# changes that are not committed, what was made here is not HEAD's; then a first clone is
# built too, and the two clones are compared.
#
#   bash scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(sed -n 's/^project(Solvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb_name=solvane_${version}_$(dpkg --print-architecture).deb
installer_name=Solvane-Setup-$version.exe

fail() {
  echo "check-reproducible: $*" >&2
  exit 1
}

work=$(mktemp -d /tmp/solvane-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# build CLONE: the package, and the Windows programs and installer (drawn with the icon and
# the help of this tree's default build), of HEAD in a clone at CLONE.
build() {
  local clone=$1
  git clone -q --no-hardlinks "$root" "$clone"
  (cd "$clone" && TZ=Asia/Tokyo bash scripts/package.sh --deb-only >/dev/null)
  (
    cd "$clone"
    export SOURCE_DATE_EPOCH
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    cmake --preset windows -DSOLVANE_BUILD_TESTS=OFF -DSOLVANE_HOST_BUILD="$root/build/default" \
      >/dev/null
    cmake --build --preset windows -j"$(nproc)" --target solvane_installer >/dev/null
  )
}

if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "This tree has changes that are not committed: building HEAD twice."
  first=$work/one/solvane
  build "$first"
else
  first=$root
fi
second=$work/another/path/to/solvane
build "$second"

# The files to compare: the package, and the programs as the installer holds them.
files=("build/debian/$deb_name" "build/windows/$installer_name"
  build/windows/dist/windows/installer/solvane.exe
  build/windows/dist/windows/installer/solvane-cli.exe)
differ=()
for file in "${files[@]}"; do
  [[ -f $first/$file ]] || fail "no $first/$file: run scripts/package.sh first"
  if cmp -s "$first/$file" "$second/$file"; then
    echo "same: $file ($(stat -c %s "$first/$file") bytes)"
  else
    differ+=("$file")
  fi
done
[[ ${#differ[@]} -eq 0 ]] && exit 0

# What differs inside the packages, to start the search from.
if [[ " ${differ[*]} " == *" build/debian/$deb_name "* ]]; then
  for side in first second; do
    mkdir -p "$work/$side"
    dpkg-deb -R "${!side}/build/debian/$deb_name" "$work/$side"
  done
  diff -r "$work/first" "$work/second" >&2 || true
fi
fail "built twice, these differ: ${differ[*]}"
