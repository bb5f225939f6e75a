#!/usr/bin/env bash
# Builds the tree and runs the whole test suite (after tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# One test more than cores: about half of the suite's time goes to waiting (on windows, servers
# and timers), and each display test has a display of its own.
ctest --preset default -j "$((jobs + 1))"
