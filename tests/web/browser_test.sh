#!/usr/bin/env bash
# The browser test as ctest runs it: installs Chromium when missing, builds the web page with
# `./web --build-only` and drives the released page (build/web/release, served by webpage/serve.py
# as ./web serves it) in headless Chromium (tests/web/BrowserTest.mjs).
#   browser_test.sh DESKTOP_BLOCKHOP IMGDIFF OUT_DIR
# BLOCKHOP_WEB_SITE=DIR tests a release already built (build/web/release) instead of building.
# Exits 77 (skipped) in a tree without ./web.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if [ $# -ne 3 ]; then
  echo "usage: browser_test.sh DESKTOP_BLOCKHOP IMGDIFF OUT_DIR" >&2
  exit 2
fi
exe="$1" imgdiff="$2" out="$3"
mkdir -p "$out"

source "$root/scripts/packages.sh"
install_missing_packages "${BLOCKHOP_BROWSER_TEST_PACKAGES[@]}" || {
  echo "FAIL installing Chromium for the browser test" >&2
  exit 1
}

site="${BLOCKHOP_WEB_SITE:-}"
if [ -z "$site" ]; then
  if [ ! -x "$root/web" ]; then
    echo "SKIP: this tree has no ./web, so there is no page to test"
    exit 77
  fi
  # The first build also builds the libraries into their cache: minutes, not seconds.
  echo "building the page: ./web --build-only (log: $out/web-build.log)"
  if ! timeout 3600 "$root/web" --build-only >"$out/web-build.log" 2>&1; then
    echo "FAIL ./web --build-only failed or took over an hour; the end of $out/web-build.log:" >&2
    tail -n 30 "$out/web-build.log" >&2
    exit 1
  fi
  site="$root/build/web/release"
fi
if [ ! -f "$site/index.html" ]; then
  echo "FAIL no page to test: $site/index.html does not exist" >&2
  exit 1
fi
# The development site (plain names) is tested through the release the same build made of it.
if ! grep -q 'window.BLOCKHOP_FILES' "$site/index.html" && [ -f "$site/../release/index.html" ]; then
  echo "note: $site is the development site; testing its release, $(cd "$site/../release" && pwd)"
  site="$site/../release"
fi

timeout 900 node --experimental-websocket --no-warnings "$here/BrowserTest.mjs" \
  --site "$site" --exe "$exe" --imgdiff "$imgdiff" --out "$out"
status=$?
[ $status -eq 124 ] && echo "FAIL the browser test took over 15 minutes; see $out/console.log" >&2
exit $status
