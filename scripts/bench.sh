#!/usr/bin/env bash
# Installs what is missing, builds the benchmark (build/bench) and runs it: collection, the
# check pass and the restore pass against their file-system floors, the restore pass with and
# without its journal (warm, and cold as root), and the window's two
# lists against the core, on a generated archive of N mail files under /tmp (removed at the
# end), and solvane-cli's check -r and restore -r as whole processes against a floor program
# (warm and cold, wall and CPU), and a Maildir check against an .eml check of the same mails
# (--rfc5322, warm). Prints the load average before it starts (and the processors
# it may use: figures from machines of other sizes differ), every figure, the
# ratios, microseconds per file and the peak memory. Figures count only from a quiet machine:
# a load average under 0.5 before the start. On a second archive whose headers are about 10 KB
# (signature fields in front of the Date field): the warm check with --rfc5322 against the
# classic check (goal <= 1.15), and the classic check's second look at its undated mails, which
# the hint costs, against the check without it (goal <= 1.05).
#
# Then the section "share": check -r and restore -r of 2000 mails in some 270 folders (three
# years of the generated archive) seen through
# a share that answers each request after 1 ms and after 5 ms (bench/share, mounted with FUSE
# and unmounted at the end, whatever happens), against the same reads by 64 threads.
# Skipped with a line saying why where FUSE is missing; --share-only runs it alone.
#
#   bash scripts/bench.sh [N] [--reps R] [--keep] [--no-window] [--no-cold]
#                         [--no-share | --share-only]   (N defaults to 100000)
#
set -euo pipefail
cd "$(dirname "$0")/.."

files=100000
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  files=$1
  shift
fi
share=yes
local_rows=yes
reps=()
args=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --no-share) share=no ;;
    --share-only) local_rows=no ;;
    --reps) reps=(--reps "$2"); args+=("$1" "$2"); shift ;;
    *) args+=("$1") ;;
  esac
  shift
done

bash scripts/setup.sh
cmake --preset bench >/dev/null
targets=(solvane-bench solvane-floor solvane-cli)
known=$(cmake --build --preset bench --target help)
if [[ $known == *solvane-bench-window* ]]; then
  targets+=(solvane-bench-window)
fi
if [[ $known == *solvane-share* ]]; then
  targets+=(solvane-share)
fi
cmake --build --preset bench -j"$(nproc)" --target "${targets[@]}"

echo "load average before the start: $(cut -d' ' -f1-3 /proc/loadavg); processors: $(nproc)"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
bench=./build/bench/bench/solvane-bench
if [[ $local_rows == yes ]]; then
  "$bench" --files "$files" "${args[@]+"${args[@]}"}"
fi
[[ $share == yes ]] || exit 0

# The share: the same archive behind a mount for each delay.
echo
if [[ ! -x ./build/bench/bench/share/solvane-share ]]; then
  echo "share: not measured (libfuse3 was not found when the benchmark was built)"
  exit 0
fi
if [[ ! -c /dev/fuse ]] || ! command -v fusermount3 >/dev/null; then
  echo "share: not measured (no /dev/fuse or no fusermount3 on this machine)"
  exit 0
fi
base=$(mktemp -d /tmp/solvane-share-XXXXXX)
mounted=""
cleanup() {
  if [[ -n $mounted ]]; then
    fusermount3 -u "$mounted" 2>/dev/null || umount -l "$mounted" 2>/dev/null || true
  fi
  rm -rf "$base"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
share_files=2000
"$bench" --files "$share_files" --years 3 --generate "$base/archiv"
mkdir "$base/mnt"
for delay in 1 5; do
  if ! ./build/bench/bench/share/solvane-share "$base/archiv" "$base/mnt" --delay-ms "$delay"; then
    echo "share: not measured (the share could not be mounted)"
    exit 0
  fi
  mounted=$base/mnt
  "$bench" --files "$share_files" --years 3 "${reps[@]+"${reps[@]}"}" --share "$base/mnt" \
    --share-source "$base/archiv" --share-delay "$delay"
  fusermount3 -u "$base/mnt"
  mounted=""
done
