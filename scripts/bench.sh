#!/usr/bin/env bash
# Installs what is missing, builds the benchmark (build/bench) and runs it: collection, the
# check pass and the restore pass against their file-system floors, the restore pass with and
# without its journal (warm, and cold as root), and the window's two
# lists against the core, on a generated archive of N mail files under /tmp (removed at the
# end), and solvane-cli's check -r and restore -r as whole processes against a floor program
# (warm and cold, wall and CPU). Prints the load average before it starts (and the processors
# it may use: figures from machines of other sizes differ), every figure, the
# ratios, microseconds per file and the peak memory. Figures count only from a quiet machine:
# a load average under 0.5 before the start.
#
#   bash scripts/bench.sh [N] [--reps R] [--keep] [--no-window] [--no-cold]
#                         (N defaults to 100000)
#
set -euo pipefail
cd "$(dirname "$0")/.."

files=100000
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  files=$1
  shift
fi

bash scripts/setup.sh
cmake --preset bench >/dev/null
targets=(solvane-bench solvane-floor solvane-cli)
known=$(cmake --build --preset bench --target help)
if [[ $known == *solvane-bench-window* ]]; then
  targets+=(solvane-bench-window)
fi
cmake --build --preset bench -j"$(nproc)" --target "${targets[@]}"

echo "load average before the start: $(cut -d' ' -f1-3 /proc/loadavg); processors: $(nproc)"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
exec ./build/bench/bench/solvane-bench --files "$files" "$@"
