#!/usr/bin/env bash
# Builds the tree and runs the whole test suite (after tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
