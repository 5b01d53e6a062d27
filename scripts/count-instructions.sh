#!/usr/bin/env bash
# Counts the instructions of the date rules' rows of the benchmark with valgrind's callgrind:
# the classic check without its second look, the classic check with it (the hint's cost), and
# the check with --rfc5322, each a whole process (collection included) of one reader on a
# generated archive of N mails (default 3000), once with headers of about 10 KB and once with
# the ordinary short ones; beside them the instructions of reading and dating the mails alone.
# Counts barely move with the load of other programs, so unlike the times of scripts/bench.sh
# they compare on a busy machine; they leave out the kernel's work (the reads themselves), so
# their ratios are not those of the times.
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

# The instructions of PHASE on FOLDER: the median of three whole processes (the folder listers'
# threads make them differ a little), and those of reading and dating the mails alone
# (ReadMailDate, the same in every run).
count() {
  local runs=()
  for run in 1 2 3; do
    valgrind --tool=callgrind --callgrind-out-file="$base/out.$run" "$bench" --child "$1" "$2" 1 \
      >/dev/null 2>"$base/log"
    runs+=("$(sed -n 's/^summary: //p' "$base/out.$run")")
  done
  local mails
  mails=$(callgrind_annotate --inclusive=yes "$base/out.1" |
    awk '/solvane::ReadMailDate\(/ && !n { gsub(",", "", $1); n = $1 } END { print n + 0 }')
  echo "$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p) $mails"
}

for headers in 10000 0; do
  archive=$base/archiv-$headers
  "$writer" --files "$files" --header-bytes "$headers" --generate "$archive"
  read -r plain plain_mails < <(count check-no-hint "$archive")
  read -r hint hint_mails < <(count check-core "$archive")
  read -r rfc rfc_mails < <(count check-rfc "$archive")
  awk -v h="$headers" -v n="$files" -v p="$plain" -v pm="$plain_mails" -v c="$hint" \
    -v cm="$hint_mails" -v r="$rfc" -v rm="$rfc_mails" 'BEGIN {
    printf "%s, %d mails: instructions of the whole process [of reading and dating the mails]\n",
      (h > 0 ? "headers of about " h " bytes" : "short headers"), n
    printf "  check, classic, no second look %12d [%11d]\n", p, pm
    printf "  check, classic (with the hint) %12d [%11d]  %.2f [%.2f] x the check without it\n",
      c, cm, c / p, cm / pm
    printf "  check --rfc5322                %12d [%11d]  %.2f [%.2f] x the classic check\n",
      r, rm, r / c, rm / cm
  }'
done
