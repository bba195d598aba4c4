#!/usr/bin/env bash
# The browser build: Shoreline compiled to WebAssembly with Debian's emscripten, into build/web/.
#
#   scripts/web.sh [build]        dependencies (once, cached), then build/web/: the page, .js, .wasm, .data,
#                                 the manifest, icons, service worker and the .br/.gz copies
#   scripts/web.sh deps           only the dependencies, into build/web-deps/
#   scripts/web.sh serve [PORT]   serves build/web/ compressed on http://127.0.0.1:PORT/ (8080 unless given)
#   scripts/web.sh test           builds, then runs the headless-browser test (tests/web/)
#
# The dependencies come from Debian only: Bullet, SQLite and SDL2 are compiled with emcc from
# their Debian source packages (apt-get source); the header-only libraries (nlohmann-json, glm, fmt,
# spdlog), stb and tinygltf come from the installed Debian packages. Each is built once into
# build/web-deps/prefix/ and kept there; delete build/web-deps/ to build them again. scripts/setup.sh
# installs what this needs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
src=$deps/src
prefix=$deps/prefix
out=$root/build/web
jobs=$(nproc)
# Debian's emscripten runs its optimiser passes with Debian's node modules.
export NODE_PATH=/usr/share/nodejs

need() {
  command -v "$1" >/dev/null || { echo "web.sh: $1 is missing; run scripts/setup.sh first" >&2; exit 1; }
}

# The unpacked Debian source of package $1 (fetched with apt-get source on first use), printed as a path.
source_of() {
  local pkg=$1 dir
  mkdir -p "$src/$pkg"
  dir=$(find "$src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
  if [[ -z $dir ]]; then
    echo "web.sh: fetching the Debian source of $pkg" >&2
    (cd "$src/$pkg" && apt-get source -qq "$pkg" >/dev/null 2>"$src/$pkg/apt-get.log") || {
      cat "$src/$pkg/apt-get.log" >&2
      rm -rf "${src:?}/$pkg" # nothing half-unpacked is taken for the source next time
      echo "web.sh: apt-get source $pkg failed (are deb-src entries set up? scripts/setup.sh adds them)" >&2
      exit 1
    }
    dir=$(find "$src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)
  fi
  echo "$dir"
}

# Runs "build_$1" unless its stamp says this recipe already built it.
step() {
  local name=$1 recipe=$2 stamp=$prefix/.stamp-$1-$2
  [[ -f $stamp ]] && return 0
  echo "web.sh: building $name for the browser" >&2
  rm -f "$prefix"/.stamp-"$name"-*
  "build_$name"
  touch "$stamp"
}

build_headers() {
  mkdir -p "$prefix/include"
  for d in nlohmann glm fmt spdlog; do
    rm -rf "${prefix:?}/include/$d"
    cp -r "/usr/include/$d" "$prefix/include/$d"
  done
  rm -rf "$prefix/include/stb"
  cp -r /usr/include/stb "$prefix/include/stb"
}

build_stb() {
  local b=$deps/build/stb
  mkdir -p "$b" "$prefix/lib"
  cat >"$b/stb.c" <<'EOF'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
EOF
  emcc -O2 -I"$prefix/include/stb" -c "$b/stb.c" -o "$b/stb.o"
  rm -f "$prefix/lib/libstb.a"
  emar rcs "$prefix/lib/libstb.a" "$b/stb.o"
}

build_tinygltf() {
  local b=$deps/build/tinygltf
  mkdir -p "$b" "$prefix/lib" "$prefix/include"
  cp /usr/include/tiny_gltf.h "$prefix/include/"
  # Debian ships the loader compiled; here its implementation is compiled from the header (the stb parts it
  # uses come from libstb.a).
  printf '#define TINYGLTF_IMPLEMENTATION\n#include <tiny_gltf.h>\n' >"$b/tinygltf.cpp"
  em++ -O2 -w -fexceptions -I"$prefix/include" -I"$prefix/include/stb" -c "$b/tinygltf.cpp" -o "$b/tinygltf.o"
  rm -f "$prefix/lib/libtinygltf.a"
  emar rcs "$prefix/lib/libtinygltf.a" "$b/tinygltf.o"
}

build_bullet() {
  local s b=$deps/build/bullet
  s=$(source_of bullet)
  mkdir -p "$b" "$prefix/lib" "$prefix/include/bullet"
  # Bullet's single-file bundles, one per library, in float precision as Debian builds it.
  local objs=()
  for part in LinearMath BulletCollision BulletDynamics; do
    em++ -O2 -w -I"$s/src" -c "$s/src/bt${part}All.cpp" -o "$b/$part.o" &
    objs+=("$b/$part.o")
  done
  wait
  rm -f "$prefix/lib/libbullet.a"
  emar rcs "$prefix/lib/libbullet.a" "${objs[@]}"
  (cd "$s/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
}

build_sqlite() {
  local s b=$deps/build/sqlite
  s=$(source_of sqlite3)
  mkdir -p "$b" "$prefix/lib" "$prefix/include"
  # The amalgamation is generated from the source tree by its own makefile (native tools and tclsh).
  if [[ ! -f $b/sqlite3.c ]]; then
    (cd "$b" && "$s/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  fi
  # One thread, no extensions to load. Exclusive locking keeps the write-ahead log's index in memory
  # instead of a shared-memory file, which a browser's file system cannot map.
  emcc -O2 -w -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$s/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$b/sqlite3.h" "$prefix/include/"
}

build_sdl2() {
  local s b=$deps/build/sdl2
  s=$(source_of libsdl2)
  rm -rf "$b"
  emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >"$b.log" 2>&1 || {
    tail -40 "$b.log" >&2
    exit 1
  }
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { tail -40 "$b.log" >&2; exit 1; }
  cmake --install "$b" >>"$b.log" 2>&1
}

deps() {
  need emcc
  need apt-get
  mkdir -p "$src" "$prefix"
  step headers 1
  step stb 1
  step tinygltf 1
  step bullet 1
  step sqlite 1
  step sdl2 1
}

build() {
  deps
  emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DSHORELINE_TESTS=OFF \
    -DSHORELINE_BENCH=OFF -DSHORELINE_WEB_DEPS="$prefix" >/dev/null
  cmake --build "$out" --target shoreline_web -j"$jobs"
}

serve() {
  local port=${1:-8080}
  need node
  [[ -f $out/index.html ]] || build
  exec node "$root/tests/web/serve.mjs" "$out" "$port"
}

case ${1:-build} in
deps) deps ;;
build) build ;;
serve) serve "${2:-}" ;;
test)
  build
  need node
  [[ -d $root/node_modules/playwright-core ]] || { echo "web.sh: npm packages missing; run scripts/setup.sh" >&2; exit 1; }
  exec node "$root/tests/web/web.test.mjs" "$out"
  ;;
*)
  echo "usage: scripts/web.sh [build|deps|serve [PORT]|test]" >&2
  exit 2
  ;;
esac
