#!/usr/bin/env bash
# Counts the instructions of the date rules' rows of the benchmark with valgrind's callgrind:
# the classic check without its second look, the classic check with it (the hint's cost), and
# the check with --rfc5322, each a whole process (collection included) of one reader on a
# generated archive of N mails (default 3000), once with headers of about 10 KB and once with
# the ordinary short ones. Counts barely move with the load of other programs, so unlike the
# times of scripts/bench.sh they compare on a busy machine; they leave out the kernel's work
# (the reads themselves), so their ratios are not those of the times.
#
#   bash scripts/count-instructions.sh [N] [BENCH]
#
# The bench preset is built (JOBS jobs, default all processors) and writes the archives; BENCH
# is another solvane-bench to count on them (e.g. one built from an older tree).
set -euo pipefail
cd "$(dirname "$0")/.."

files=${1:-3000}
bash scripts/setup.sh valgrind
cmake --preset bench >/dev/null
cmake --build --preset bench -j"${JOBS:-$(nproc)}" --target solvane-bench
writer=./build/bench/bench/solvane-bench
bench=${2:-$writer}
base=$(mktemp -d /tmp/solvane-count-XXXXXX)
trap 'rm -rf "$base"' EXIT

# The instructions of one run of PHASE on FOLDER.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$base/out" "$bench" --child "$1" "$2" 1 \
    >/dev/null 2>"$base/log"
  sed -n 's/^summary: //p' "$base/out"
}

for headers in 10000 0; do
  archive=$base/archiv-$headers
  "$writer" --files "$files" --header-bytes "$headers" --generate "$archive"
  plain=$(count check-no-hint "$archive")
  hint=$(count check-core "$archive")
  rfc=$(count check-rfc "$archive")
  awk -v h="$headers" -v n="$files" -v plain="$plain" -v hint="$hint" -v rfc="$rfc" 'BEGIN {
    printf "%s, %d mails: classic, no second look %d; with the hint %d (%.2f x); --rfc5322 %d (%.2f x the check with the hint)\n",
      (h > 0 ? "headers of about " h " bytes" : "short headers"), n, plain, hint, hint / plain,
      rfc, rfc / hint
  }'
done
