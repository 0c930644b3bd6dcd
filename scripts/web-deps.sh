#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2 with image, ttf and mixer, FreeType, HarfBuzz, Box2D,
# SQLite) from Debian's source packages with emscripten, once, into a cache folder keyed by the
# compiler's and the packages' versions; a later run with the same key returns at once.
# Prints nothing but a summary; each build's output goes to a log in the cache.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
self="$root/scripts/web-deps.sh"
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/blockhop/web-deps"
link="$root/build/web-deps"  # the build tree finds the prefix here (the web preset)

# Our changes to a source package NAME, applied after Debian's: scripts/web-deps-NAME.patch.
# Their hunks carry no context lines; each replaces lines of the original, which patch checks,
# so a hunk that no longer fits fails the build instead of landing elsewhere.
shopt -s nullglob
patches=("$root"/scripts/web-deps-*.patch)
shopt -u nullglob

# Fast path: with the same installed packages, package lists, script and patches as a finished
# run, that run's key stands (asking apt and emcc again takes seconds).
fingerprint="$( (stat -c '%Y %s' /var/lib/dpkg/status /var/lib/apt/lists 2>/dev/null
  cat "$self" "${patches[@]}") | sha256sum | cut -c1-16)"
if [ -f "$cache_root/fingerprints/$fingerprint" ]; then
  known="$(cat "$cache_root/fingerprints/$fingerprint")"
  if [ -f "$cache_root/$known/done" ]; then
    mkdir -p "$root/build"
    ln -sfn "$cache_root/$known/prefix" "$link.tmp" && mv -T "$link.tmp" "$link"
    exit 0
  fi
fi

source "$root/scripts/packages.sh"
install_missing_packages "${BLOCKHOP_WEB_PACKAGES[@]}"

# Debian source package -> what the game links from it. nlohmann-json3 and CLI11 are header-only:
# their installed headers and CMake files are copied.
sources=(libsdl2 freetype harfbuzz libsdl2-image libsdl2-ttf libsdl2-mixer box2d sqlite3)

# apt-get source needs a deb-src entry for the archive the machine installs from.
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
  list=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$list" ]; then
    echo "error: no deb-src entry for Debian's sources and no $list to derive one from" >&2
    exit 1
  fi
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Adding a deb-src entry (/etc/apt/sources.list.d/blockhop-src.sources)"
  sed 's/^Types:.*/Types: deb-src/' "$list" | "${sudo[@]}" tee /etc/apt/sources.list.d/blockhop-src.sources >/dev/null
  "${sudo[@]}" apt-get update -qq >/dev/null
fi

# The newest version of each source package, as apt-get source picks it.
declare -A version
while read -r field value; do
  case "$field" in
    Package:) pkg="$value" ;;
    Version:)
      if [ -z "${version[$pkg]:-}" ] || dpkg --compare-versions "$value" gt "${version[$pkg]}"; then
        version[$pkg]="$value"
      fi
      ;;
  esac
done < <(apt-cache showsrc "${sources[@]}" | grep -E '^(Package|Version):')
for p in "${sources[@]}"; do
  if [ -z "${version[$p]:-}" ]; then
    echo "error: apt-cache knows no source package $p" >&2
    exit 1
  fi
done

emcc_version="$(emcc --version | head -n 1)"
key_text="$emcc_version"$'\n'
for p in "${sources[@]}"; do key_text+="$p ${version[$p]}"$'\n'; done
key_text+="nlohmann-json3 $(dpkg-query -W -f='${Version}' nlohmann-json3-dev)"$'\n'
key_text+="libcli11-dev $(dpkg-query -W -f='${Version}' libcli11-dev)"$'\n'
key="$( (printf '%s' "$key_text"; cat "$self" "${patches[@]}") | sha256sum | cut -c1-16)"

cache="$cache_root/$key"
prefix="$cache/prefix"

# Points the build tree at the prefix and remembers the key for the fast path.
finish() {
  mkdir -p "$root/build" "$cache_root/fingerprints"
  ln -sfn "$prefix" "$link.tmp" && mv -T "$link.tmp" "$link"
  printf '%s\n' "$key" >"$cache_root/fingerprints/$fingerprint"
}

if [ -f "$cache/done" ]; then
  finish
  exit 0
fi

echo "Building the browser libraries into $cache (once; logs in $cache/logs)"
mkdir -p "$cache/logs" "$cache/stamps" "$prefix"
scratch="$cache/src"
jobs="$(nproc)"
started=$SECONDS

# Unpacks a source package (with Debian's patches, then ours) into $scratch/NAME and prints the
# folder.
unpack() {
  local p="$1" dir="$scratch/$1" tree ours="$root/scripts/web-deps-$1.patch"
  if [ ! -d "$dir" ]; then
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get source -qq "$p=${version[$p]}") >/dev/null 2>&1 ||
      (cd "$dir.tmp" && apt-get source "$p=${version[$p]}")
    tree="$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    if [ -f "$ours" ] && ! patch -d "$tree" -p1 --forward --batch <"$ours" >&2; then
      echo "error: $ours does not apply to $p ${version[$p]}" >&2
      return 1
    fi
    mv "$tree" "$dir"
    rm -rf "$dir.tmp"
  fi
  printf '%s\n' "$dir"
}

# The CMake arguments every library is configured with: static, release, found in the prefix.
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DCMAKE_PREFIX_PATH=$prefix"
  -DCMAKE_POLICY_DEFAULT_CMP0077=NEW)

# Configures, builds and installs one CMake project from its source folder.
cmake_install() {
  local src="$1" build="$2"
  shift 2
  emcmake cmake -S "$src" -B "$build" "${cmake_common[@]}" "$@"
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

build_libsdl2() {
  local src
  src="$(unpack libsdl2)" || return 1
  cmake_install "$src" "$scratch/libsdl2-build" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}
build_freetype() {
  cmake_install "$(unpack freetype)" "$scratch/freetype-build" \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
}
build_harfbuzz() {
  cmake_install "$(unpack harfbuzz)" "$scratch/harfbuzz-build" \
    -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF
}
build_libsdl2-image() {
  cmake_install "$(unpack libsdl2-image)" "$scratch/libsdl2-image-build" \
    -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
}
build_libsdl2-ttf() {
  cmake_install "$(unpack libsdl2-ttf)" "$scratch/libsdl2-ttf-build" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=ON
}
build_libsdl2-mixer() {
  # The game synthesises its sound: no decoders.
  cmake_install "$(unpack libsdl2-mixer)" "$scratch/libsdl2-mixer-build" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
}
build_box2d() {
  cmake_install "$(unpack box2d)" "$scratch/box2d-build" \
    -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}
build_sqlite3() {
  # Debian ships SQLite's full tree: its own tools (native) make the one-file amalgamation,
  # which a two-line CMake project compiles. No threads in the browser.
  local src gen="$scratch/sqlite3-amalgamation"
  src="$(unpack sqlite3)"
  if [ ! -f "$gen/made" ]; then
    rm -rf "$gen" && mkdir -p "$gen"
    (cd "$gen" && "$src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c sqlite3.h)
    touch "$gen/made"
  fi
  cat >"$gen/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.13)
project(sqlite3 C)
add_library(sqlite3 STATIC sqlite3.c)
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DQS=0 SQLITE_DEFAULT_MEMSTATUS=0)
install(TARGETS sqlite3 ARCHIVE DESTINATION lib)
install(FILES sqlite3.h sqlite3ext.h DESTINATION include)
EOF
  cmake_install "$gen" "$scratch/sqlite3-build"
}
build_headers() {
  # Header-only libraries: Debian's own files, with CMake configs that locate themselves.
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$prefix/share/cmake/"
}

# Runs one build with its log; a finished build leaves a stamp, so an interrupted one is redone.
run_build() {
  local name="$1" log="$cache/logs/$1.log" t0=$SECONDS
  [ -f "$cache/stamps/$name" ] && return 0
  if ! ("build_$name") >"$log" 2>&1; then
    echo "error: building $name failed; the end of $log:" >&2
    tail -n 25 "$log" >&2
    return 1
  fi
  echo "  $name built in $((SECONDS - t0)) s"
  touch "$cache/stamps/$name"
}

# HarfBuzz draws with FreeType: the two in a row, beside the others.
build_chain_fonts() { run_build freetype && run_build harfbuzz; }

# Runs builds side by side (a name with a build_chain_ function runs that); fails when any does.
run_parallel() {
  local pids=() name failed=0
  for name in "$@"; do
    if declare -F "build_chain_$name" >/dev/null; then
      "build_chain_$name" &
    else
      run_build "$name" &
    fi
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return "$failed"
}

# SDL2's configure is the long pole: the libraries that do not need it build beside it.
run_build headers
run_parallel libsdl2 fonts box2d sqlite3
run_parallel libsdl2-image libsdl2-ttf libsdl2-mixer

printf '%s' "$key_text" >"$cache/key.txt"
touch "$cache/done"
# The unpacked sources and build folders (some 400 MB) are not needed once installed.
rm -rf "$scratch"
finish
echo "Browser libraries ready in $((SECONDS - started)) s: $prefix"
