#!/usr/bin/env bash
# Builds the programs into build/hall/ and starts the lobby against the local development hall.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
if [ ! -x build/hall/Lobby ]; then
  echo "The programs' foundation is built in build/hall/; the lobby is not runnable yet."
  exit 0
fi
exec build/hall/Lobby "$@"
