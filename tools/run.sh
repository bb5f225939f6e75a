#!/usr/bin/env bash
# Builds the programs into build/hall/ and the development hall (no tests, no benchmarks), starts
# the hall, the development web site (tools/site.sh) and the crash-report receiver in the
# background and the lobby in front; closing the lobby stops the hall, the site and the receiver.
# A lobby that crashes is started again by its crash sender: the script waits for that one too.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target program_folder devhall crashrecv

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
# Crash reports the programs post (config.crashreport.upload) land in build/crashrecv/.
mkdir -p build/crashrecv
receiver=
if (exec 3<>/dev/tcp/127.0.0.1/17081) 2>/dev/null; then
  echo "Port 17081 is taken: the crash-report receiver is not started" >build/crashrecv/crashrecv.log
else
  build/bin/crashrecv --data build/crashrecv >build/crashrecv/crashrecv.log 2>&1 &
  receiver=$!
fi
stop_all() {
  kill "$hall" $site $receiver 2>/dev/null || true
  wait "$hall" $site $receiver 2>/dev/null || true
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
# A crash ends the lobby with its signal (status 128 + the signal); its sender writes the newest
# report's delivery.txt, naming the lobby it started again, if any, and this script waits for it.
status=0
build/hall/Lobby "$@" || status=$?
while [ "$status" -gt 128 ]; do
  status=0
  report=$(ls -d build/hall/crash/*/ 2>/dev/null | sort | tail -n1)
  [ -n "$report" ] || break
  for _ in $(seq 1 1200); do
    [ -f "$report/delivery.txt" ] && break
    sleep 0.1
  done
  again=$(sed -n 's/^restart: started again as process \([0-9]*\)$/\1/p' "$report/delivery.txt" 2>/dev/null)
  [ -n "$again" ] || break
  echo "The lobby crashed and was started again (process $again; report: $report)."
  while kill -0 "$again" 2>/dev/null; do sleep 1; done
  # A crash of the restarted lobby leaves a newer report; its note says whether it came back.
  newest=$(ls -d build/hall/crash/*/ 2>/dev/null | sort | tail -n1)
  [ "$newest" != "$report" ] && status=255
done
exit "$status"
