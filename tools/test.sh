#!/usr/bin/env bash
# Builds the tree and runs the whole test suite (after tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake --preset default >/dev/null
# Two jobs more than processors: where other work shares the processors (a busy CI machine), each
# runnable job gets its share of them, so a build with a few more jobs gets more of the time; on a
# machine of its own the two cost nothing but memory.
cmake --build --preset default -j "$((jobs + 2))"
# One test more than processors: about half of the suite's time goes to waiting (on windows,
# servers and timers), and each display test has a display of its own. The longest tests start
# first, by the times of earlier runs (a new build folder starts from tests/support/ctest-costs.txt).
ctest --preset default -j "$((jobs + 1))"
