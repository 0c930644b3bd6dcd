#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
# Sourced by ./play and ./test; the package manager's output goes to a log shown on failure.
set -euo pipefail

BLOCKHOP_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libsqlite3-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-format
  fonts-dejavu-core fonts-noto-cjk
)
# Cuts the fonts down for the web page; ./test checks the cut fonts hold every text's glyphs.
BLOCKHOP_FONT_PACKAGES=(fonttools)
# Only the browser test needs these.
BLOCKHOP_BROWSER_TEST_PACKAGES=(chromium)

# The browser build (./web): emscripten, the tools that unpack and prepare Debian's sources of
# the libraries it builds (SQLite's one-file source is made with its own tcl scripts), the
# header-only libraries and fonts it copies, python3 for the local server, and the release's
# tools (BLOCKHOP_RELEASE_PACKAGES: rsvg-convert for the app's icons, brotli for the compressed
# copies; ./web checks these itself, as a cached library build skips the list).
BLOCKHOP_RELEASE_PACKAGES=(librsvg2-bin python3-brotli)
BLOCKHOP_WEB_PACKAGES=(
  emscripten dpkg-dev xz-utils tcl make gcc nodejs python3
  nlohmann-json3-dev libcli11-dev fonts-dejavu-core fonts-noto-cjk fonttools
  "${BLOCKHOP_RELEASE_PACKAGES[@]}"
)

# Where apt's output is kept: build/install.log beside the sources unless BLOCKHOP_INSTALL_LOG
# names another file.
BLOCKHOP_INSTALL_LOG="${BLOCKHOP_INSTALL_LOG:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/install.log}"

# install_missing_packages [PACKAGE...]: the named packages, by default BLOCKHOP_PACKAGES.
install_missing_packages() {
  local wanted=("$@") missing=() p
  [ $# -eq 0 ] && wanted=("${BLOCKHOP_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] ||
      missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "error: missing packages ${missing[*]}: run as root or install sudo" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  local log="$BLOCKHOP_INSTALL_LOG"
  mkdir -p "$(dirname "$log")"
  echo "Installing ${#missing[@]} missing package(s): ${missing[*]} (log: $log)"
  # env, not a variable before sudo: sudo drops the caller's environment.
  if ! {
    "${sudo[@]}" apt-get update -qq &&
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } >"$log" 2>&1; then
    echo "error: installing ${missing[*]} failed; the end of $log:" >&2
    tail -n 20 "$log" >&2
    return 1
  fi
}
