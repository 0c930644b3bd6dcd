#!/usr/bin/env bash
# Runs the web benchmark (bench/web/WebBench.mjs): builds the page with `./web --build-only`
# (BLOCKHOP_WEB_SITE=DIR measures a release built before: build/web/release) and the release build's start_bench
# and blockhop_bench, and gives start_bench a display (a private Xvfb when there is none).
#   bench/web/web_bench.sh [--runs N] [--skip-desktop]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
source scripts/packages.sh
install_missing_packages "${BLOCKHOP_BROWSER_TEST_PACKAGES[@]}"

site="${BLOCKHOP_WEB_SITE:-}"
if [ -z "$site" ]; then
  ./web --build-only
  site="$root/build/web/release"
fi
[ -f "$site/index.html" ] || { echo "error: no page at $site/index.html" >&2; exit 1; }

if [[ " $* " != *" --skip-desktop "* ]]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target start_bench blockhop_bench >/dev/null
fi

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    sleep 1
    break
  done
fi

node --experimental-websocket --no-warnings bench/web/WebBench.mjs --site "$site" \
  --release "$root/build/release" "$@"
