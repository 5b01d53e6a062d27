#!/usr/bin/env bash
# Installs what is missing, builds the program and starts its window (needs a display).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)" --target solvane
exec ./build/default/ui/qt/solvane "$@"
