#!/usr/bin/env bash
# Builds Frostwheel for the browser into build-web/web/ (index.html beside its .js, .wasm and .data).
# Installs Debian's emscripten when it is missing, builds the libraries the game links (the SDL2
# family, Box2D, pugixml, zlib, libpng, freetype) from Debian's own source packages once, into a
# cache outside the checkout keyed by their versions, then builds the game against them. Runs from
# several checkouts may share the cache at once: the second waits for the first's libraries.
#   FROSTWHEEL_WEB_CACHE  where the libraries are kept (default ~/.cache/frostwheel-web)
#   FROSTWHEEL_WEB_BUILD  the game's build folder (default build-web/)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FROSTWHEEL_WEB_BUILD:-$here/build-web}"
cache_root="${FROSTWHEEL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/frostwheel-web}"
jobs="$(nproc)"
sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"

say() { echo "build-web.sh: $*" >&2; }

# --- The shared cache ----------------------------------------------------------------------------
# Checkouts on one machine share the cache. Until the libraries are ready a run holds the cache's
# lock, so a second run waits and then uses the first's libraries instead of building its own; the
# game builds unlocked. Even unlocked (no flock) two runs cannot spoil each other: each downloads
# and builds in folders of its own and moves the result into place in one rename.
mkdir -p "$cache_root"
private=()  # this run's folders in the cache, gone once moved into place or when the run stops
remove_private() { ((${#private[@]} == 0)) || rm -rf "${private[@]}"; }
trap remove_private EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
locked=""
if command -v flock > /dev/null 2>&1; then
  exec {lock_fd}> "$cache_root/lock"
  if ! flock -n "$lock_fd"; then
    say "waiting for another run to be done with the libraries in $cache_root"
    flock "$lock_fd"
  fi
  locked=yes
fi
# sweep PATTERN...: what a run killed outright left of its own folders. Only under the lock: no
# other run makes folders in the cache while this one holds it.
sweep() { [ -z "$locked" ] || rm -rf "$@"; }

# --- Tools -----------------------------------------------------------------------------------
# emscripten, the desktop build's stb headers (the picture decoder reads JPEG and GIF with them,
# header-only; PNG with the libpng built below), dpkg-source and ImageMagick-free sound packing
# need nothing else. node is the machine's own when it has one: Debian's npm conflicts with a node
# that is not Debian's.
need=(emscripten dpkg-dev cmake libstb-dev fonts-dejavu-core vorbis-tools)
command -v node > /dev/null 2>&1 || need+=(nodejs)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  say "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" > /dev/null
fi
# emcc's optimiser loads Debian's acorn from here.
export NODE_PATH=/usr/share/nodejs
# A node of 18 or later fetches files with its own fetch, which emscripten 3.1.6's loader does
# not expect: every program run under node (CMake's configure checks) goes through this wrapper.
# Written beside it and renamed over it: a run building its game may be running it right now.
tools="$cache_root/tools"
mkdir -p "$tools"
sweep "$tools"/node-emulator.*
emulator="$(mktemp "$tools/node-emulator.XXXXXX")"
private+=("$emulator")
cat > "$emulator" <<'WRAP'
#!/bin/sh
exec node --no-experimental-fetch "$@"
WRAP
chmod 755 "$emulator"
mv -f "$emulator" "$tools/node-emulator"
export EM_CACHE_FROZEN=1

# --- Library sources ---------------------------------------------------------------------------
# Source package, and the folder glob its dpkg-source unpacks to.
libs=(zlib libpng1.6 freetype box2d pugixml libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)
recipe_version=1  # raise when a recipe below changes

if ! apt-cache showsrc zlib > /dev/null 2>&1 || [ -z "$(apt-cache showsrc zlib 2>/dev/null)" ]; then
  say "adding Debian's source archive (deb-src beside the deb lines)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/debian-src.sources > /dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee /etc/apt/sources.list.d/debian-src.list > /dev/null
  fi
  $sudo apt-get update -qq
fi

# The newest source of each package that the archive really holds: a snapshot may list a security
# update's source without carrying its files, so each version is tried, newest first, until one
# downloads. The downloads are kept beside the cache, so this runs once.
sources="$cache_root/sources"
mkdir -p "$sources"
sweep "$sources"/.download.*
# download LIB VERSION: one source package into $sources, through a folder of this run's own and
# its .dsc last, so that a .dsc in $sources always has its files beside it.
download() {
  local into ok=""
  into="$(mktemp -d "$sources/.download.XXXXXX")" || return 1
  private+=("$into")
  if (cd "$into" && apt-get source --download-only -qq "$1=$2" > /dev/null 2>&1 &&
      for f in *; do [[ $f == *.dsc ]] || mv -f "$f" "$sources/" || exit 1; done &&
      mv -f ./*.dsc "$sources/"); then
    ok=yes
  fi
  rm -rf "$into"
  [ -n "$ok" ]
}
versions=()
for lib in "${libs[@]}"; do
  found=""
  for v in $(apt-cache showsrc "$lib" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -Vr | uniq); do
    dsc="$sources/${lib}_${v#*:}.dsc"
    if [ -f "$dsc" ] || download "$lib" "$v"; then
      found="$v"; break
    fi
  done
  [ -n "$found" ] || { say "cannot download any source of $lib from the archive"; exit 1; }
  versions+=("$lib=$found")
done
emcc_version="$(emcc --version 2>/dev/null | head -1 | grep -o '[0-9][0-9.]*' | head -1)"
key="$(printf '%s\n' "recipe $recipe_version" "emcc $emcc_version" "${versions[@]}" | sha256sum | cut -c1-16)"
prefix="$cache_root/libs-$key"

build_libraries() {
  sweep "$cache_root/work-$key".* "$prefix".partial.*
  # The work folder and the prefix being filled are this run's own, named apart from any other's.
  local work p
  work="$(mktemp -d "$cache_root/work-$key.XXXXXX")"
  p="$(mktemp -d "$prefix.partial.XXXXXX")"
  private+=("$work" "$p")
  chmod 755 "$p"
  mkdir -p "$work/src"
  ( cd "$work/src"
    for spec in "${versions[@]}"; do
      local name="${spec%%=*}" version="${spec#*=}"
      dpkg-source -x "$sources/${name}_${version#*:}.dsc" > /dev/null 2>&1 ||
        { say "cannot unpack the source of $name $version"; exit 1; }
    done )
  src() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }
  local common=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$p"
                -DCMAKE_PREFIX_PATH="$p" -DCMAKE_FIND_ROOT_PATH="$p"
                -DCMAKE_CROSSCOMPILING_EMULATOR="$tools/node-emulator" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
  cm() {  # cm NAME SRC [options...]: configure, build and install one CMake library
    local name="$1" dir="$2"; shift 2
    say "library $name"
    emcmake cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" > "$work/$name.log" 2>&1 ||
      { tail -30 "$work/$name.log"; exit 1; }
    cmake --build "$work/build-$name" -j"$jobs" >> "$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
    cmake --install "$work/build-$name" >> "$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
  }
  # zlib's own CMake build does not take Debian's tarball layout; its configure script does.
  say "library zlib"
  ( cd "$(src zlib)" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$p" > "$work/zlib.log" 2>&1 &&
    emmake make -j"$jobs" install >> "$work/zlib.log" 2>&1 ) || { tail -30 "$work/zlib.log"; exit 1; }
  cm libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
     -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$p" -DM_LIBRARY=
  cm freetype "$(src freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
     -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$p"
  cm box2d "$(src box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  cm pugixml "$(src pugixml)" -DPUGIXML_BUILD_TESTS=OFF
  cm sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  cm sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
     -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BACKEND_STB=OFF \
     -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF \
     -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
     -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
     -DZLIB_ROOT="$p"
  cm sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
     -DZLIB_ROOT="$p"
  cm sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
     -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_FLAC=OFF \
     -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_GME=OFF -DSDL2MIXER_CMD=OFF
  printf '%s\n' "${versions[@]}" > "$p/VERSIONS"
  # One rename puts the whole prefix in place. It fails when another run's prefix got there first;
  # that one is finished (a prefix only ever appears with its VERSIONS), so it serves and ours goes.
  if ! mv -T "$p" "$prefix" 2> /dev/null; then
    [ -f "$prefix/VERSIONS" ] || { say "cannot move the libraries into $prefix"; exit 1; }
    say "another run finished these libraries first: using its copy"
  fi
  rm -rf "$work" "$p"
}

if [ ! -f "$prefix/VERSIONS" ]; then
  started=$(date +%s)
  say "building the libraries into $prefix (once for these versions)"
  build_libraries
  say "libraries built in $(( $(date +%s) - started )) s"
fi
if [ -n "$locked" ]; then
  flock -u "$lock_fd"
  exec {lock_fd}>&-
fi

# --- The game ------------------------------------------------------------------------------------
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/WebToolchain.cmake" \
  -DFROSTWHEEL_WEB_LIBS="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR="$tools/node-emulator" > "$build.configure.log" 2>&1 ||
  { mkdir -p "$build"; tail -40 "$build.configure.log"; exit 1; }
mv "$build.configure.log" "$build/configure.log"
# The page, and the ride check that node runs to show both builds ride alike.
cmake --build "$build" --target frostwheel-web frostwheel-ridecheck -j"$jobs"
say "the page is in $build/web/"
