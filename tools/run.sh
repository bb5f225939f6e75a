#!/usr/bin/env bash
# Builds the programs into build/hall/ and the development hall (no tests, no benchmarks), starts
# the hall and the development web site (tools/site.sh) in the background and the lobby in front;
# closing the lobby stops the hall and the site.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target program_folder devhall

data=build/devhall
mkdir -p "$data"
log="$data/devhall.log"
: >"$log"
build/bin/devhall --program-folder build/hall --data "$data" >"$log" 2>&1 &
hall=$!
site_log=build/site/site.log
mkdir -p build/site
site_answers() { (exec 3<>/dev/tcp/127.0.0.1/17080) 2>/dev/null; }
site=
if site_answers; then
  echo "Port 17080 is taken: the development web site is not started" >"$site_log"
else
  tools/site.sh >"$site_log" 2>&1 &
  site=$!
fi
stop_all() {
  kill "$hall" $site 2>/dev/null || true
  wait "$hall" $site 2>/dev/null || true
}
trap stop_all EXIT

# The hall writes its ready line once it listens (and has made build/hall/deploy.ini if missing).
for _ in $(seq 1 100); do
  grep -q "devhall: ready" "$log" && break
  if ! kill -0 "$hall" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q "devhall: ready" "$log"; then
  echo "The development hall did not start; see $log" >&2
  exit 1
fi
echo "Development hall running (log: $log). Sample accounts: player1 / hall123, player2 / hall456."
# The site is up once it answers; nginx tries its port for a few seconds before it gives up.
for _ in $(seq 1 100); do
  [ -n "$site" ] && kill -0 "$site" 2>/dev/null && ! site_answers || break
  sleep 0.1
done
if [ -n "$site" ] && kill -0 "$site" 2>/dev/null && site_answers; then
  echo "Development web site on http://127.0.0.1:17080/ (pages: dist/site)."
else
  echo "The development web site did not start (port 17080 taken?); see $site_log" >&2
fi
build/hall/Lobby "$@"
