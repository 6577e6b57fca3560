#!/usr/bin/env bash
# Builds the libraries of the browser game with emcc from Debian's own source packages:
#   SDL2 (its emscripten video, audio and event back ends; no threads, no dynamic loading),
#   SDL2_image (its built-in SVG rasteriser, PNG through its built-in stb_image, PNG saving
#   through its built-in miniz), FreeType (TrueType only, no zlib/bzip2/png/brotli/HarfBuzz),
#   SDL2_ttf over it, the SQLite amalgamation (no threads, no extension loading) and mbedtls's
#   libmbedcrypto (the stored-text cipher's AES-CBC; the linker keeps only what the game calls).
# The sources are fetched with `apt-get source` into build/web/src/ (needs a deb-src line:
# scripts/setup.sh --web adds one); the result goes to build/web/deps/ (include/, lib/) with a
# stamp naming each package's Debian version and the flags. When the stamp matches, nothing is done.
#
#   scripts/web/deps.sh [DEPS_DIR]      (default build/web/deps; JOBS= caps the parallel jobs)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WEB="$ROOT/build/web"
SRC="$WEB/src"
DEPS="$(mkdir -p "${1:-$WEB/deps}" && cd "${1:-$WEB/deps}" && pwd)"
WORK="$WEB/deps-build"
JOBS="${JOBS:-$(nproc)}"
[ "$JOBS" -gt 8 ] && JOBS=8
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# One optimisation level for every library: -O2 keeps the game's frame time; -Oz would save
# some tens of kilobytes of gzip at the cost of speed.
OPT="${NUMIVO_WEB_DEPS_OPT:--O2}"
CFLAGS_ALL="$OPT -DNDEBUG"

# Debian source package -> the library built from it.
SOURCES=(libsdl2 libsdl2-image freetype libsdl2-ttf sqlite3 mbedtls)

current=""
sdl2_job=""
trap 'status=$?; [ -n "$sdl2_job" ] && kill "$sdl2_job" 2>/dev/null; if [ $status -ne 0 ]; then echo "deps: FAILED building ${current:-the web libraries} (exit $status); see the output above" >&2; fi' EXIT

say() { echo "deps: $*"; }

for tool in emcc emar emcmake em-config cmake apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { echo "deps: $tool is missing; run: bash scripts/setup.sh --web" >&2; exit 1; }
done

# The version apt would fetch for a source package, asked of apt's local lists (no network).
source_version() {
  local uris
  if ! uris="$(apt-get source --print-uris -qq "$1" 2>/dev/null)" || [ -z "$uris" ]; then
    echo "deps: apt knows no source package $1; add a deb-src line and update: bash scripts/setup.sh --web" >&2
    return 1
  fi
  # The .dsc's name is <package>_<version without epoch>.dsc.
  echo "$uris" | awk -v p="$1" '$2 ~ /\.dsc$/ { sub("^" p "_", "", $2); sub(/\.dsc$/, "", $2); print $2; exit }'
}

declare -A VERSION
EMSCRIPTEN_ROOT="$(em-config EMSCRIPTEN_ROOT)"
stamp_text="flags: $CFLAGS_ALL"$'\n'"emscripten: $(cat "$EMSCRIPTEN_ROOT/emscripten-version.txt") in $EMSCRIPTEN_ROOT"$'\n'
# The recipe is this script without its comments: a reworded comment rebuilds nothing.
stamp_text+="recipe: $(grep -v '^[[:space:]]*#' "${BASH_SOURCE[0]}" | sha256sum | cut -c1-16)"$'\n'
for p in "${SOURCES[@]}"; do
  current="$p (looking up its source version)"
  VERSION[$p]="$(source_version "$p")"
  [ -n "${VERSION[$p]}" ] || { echo "deps: no version for $p" >&2; exit 1; }
  stamp_text+="$p ${VERSION[$p]}"$'\n'
done
current=""

STAMP="$DEPS/numivo-web-deps.stamp"
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$(printf '%s' "$stamp_text")" ]; then
  say "up to date in $DEPS"
  exit 0
fi

# The unpacked source tree of a package (apt-get source names it <package>-<upstream version>).
source_dir() {
  local version="${VERSION[$1]}" upstream
  upstream="${version%-*}"
  echo "$SRC/$1-$upstream"
}

fetch() {
  local dir
  dir="$(source_dir "$1")"
  if [ ! -d "$dir" ]; then
    say "fetching the source of $1 ${VERSION[$1]}"
    mkdir -p "$SRC"
    (cd "$SRC" && apt-get source -qq "$1" 2>&1 | grep -v 'unsandboxed as root' || true)
    [ -d "$dir" ] || { echo "deps: apt-get source $1 did not unpack $dir" >&2; exit 1; }
  fi
}

say "building into $DEPS with $CFLAGS_ALL"
# The libraries are built beside the cache and moved in at the end, so that a build using the
# cache meanwhile sees the old libraries or the new ones, never half of them.
FINAL="$DEPS"
DEPS="$WORK/deps"
rm -rf "$WORK"
mkdir -p "$DEPS/include/SDL2" "$DEPS/lib"

# emcc compiles each file of a list into WORK/<name>/ in parallel, then archives them as lib<name>.a.
compile_library() {
  local name="$1"; shift
  local flags=() files=() seen_sep=0
  for a in "$@"; do
    if [ "$a" = "--" ]; then seen_sep=1; continue; fi
    if [ $seen_sep -eq 0 ]; then flags+=("$a"); else files+=("$a"); fi
  done
  local out="$WORK/$name"
  mkdir -p "$out"
  printf '%s\n' "${files[@]}" | xargs -P "$JOBS" -I{} sh -c \
    'f="$1"; shift; o="$0/$(basename "${f%.c}").o"; emcc -c "$f" -o "$o" "$@" || { echo "deps: emcc failed on $f" >&2; exit 255; }' \
    "$out" {} $CFLAGS_ALL "${flags[@]}"
  rm -f "$DEPS/lib/lib$name.a"
  emar rcs "$DEPS/lib/lib$name.a" "$out"/*.o
}

# ---- SDL2 --------------------------------------------------------------------------------------
build_sdl2() {
  current="SDL2 (libsdl2 ${VERSION[libsdl2]})"
  say "$current at ${SECONDS} s"
  emcmake cmake -S "$(source_dir libsdl2)" -B "$WORK/sdl2" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=$CFLAGS_ALL" -DCMAKE_INSTALL_PREFIX="$DEPS" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_LOADSO=OFF -DSDL_ATOMIC=OFF -DSDL_CPUINFO=OFF \
    -DSDL_HIDAPI=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=ON -DSDL_DUMMYVIDEO=ON >"$WORK/sdl2.configure.log" 2>&1 \
    || { tail -n 40 "$WORK/sdl2.configure.log"; exit 1; }
  cmake --build "$WORK/sdl2" -j "$JOBS" >"$WORK/sdl2.build.log" 2>&1 || { tail -n 40 "$WORK/sdl2.build.log"; exit 1; }
  cmake --install "$WORK/sdl2" >/dev/null
  # Its CMake and pkg-config files name this build folder; the game's build names the files itself.
  rm -rf "$DEPS/lib/cmake" "$DEPS/lib/pkgconfig" "$DEPS/bin" "$DEPS/share"
  grep -q '#define SDL_VIDEO_DRIVER_EMSCRIPTEN 1' "$DEPS/include/SDL2/SDL_config.h" \
    || { echo "deps: SDL2 was configured without its emscripten video back end" >&2; exit 1; }
}

# ---- SDL2_image: SVG (nanosvg), PNG (stb_image) and PNG saving (miniz), all built in ------------
build_image() {
  current="SDL2_image (libsdl2-image ${VERSION[libsdl2-image]})"
  say "$current at ${SECONDS} s"
  image="$(source_dir libsdl2-image)"
  # Every IMG_*.c: IMG.c names the loaders of all formats, each file stubs out the ones not chosen.
  image_files=()
  for f in "$image"/IMG*.c; do
    case "$(basename "$f")" in IMG_WIC.c) ;; *) image_files+=("$f") ;; esac
  done
  compile_library SDL2_image -I"$DEPS/include/SDL2" -DLOAD_SVG -DLOAD_PNG -DUSE_STBIMAGE \
    -DSDL_IMAGE_SAVE_PNG=1 -- "${image_files[@]}"
  cp "$image/SDL_image.h" "$DEPS/include/SDL2/"
}

# ---- FreeType: the TrueType driver, its tables, the anti-aliased renderer, the auto-hinter -----
build_freetype() {
  current="FreeType (freetype ${VERSION[freetype]})"
  say "$current at ${SECONDS} s"
  ft="$(source_dir freetype)"
  ftconf="$WORK/freetype-config"
  mkdir -p "$ftconf"
  cat >"$ftconf/numivo_ftmodule.h" <<'EOF'
/* The font modules of the browser game: its fonts are TrueType files. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
EOF
  # Debian's options, without the built-in zlib (for compressed PCF fonts only).
  sed 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* #undef FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$ft/include/freetype/config/ftoption.h" >"$ftconf/numivo_ftoption.h"
  ft_files=(
    "$ft"/src/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftbitmap,ftglyph,ftstroke,ftsynth,ftmm}.c
    "$ft"/src/{truetype/truetype,sfnt/sfnt,smooth/smooth,autofit/autofit,psnames/psnames}.c
  )
  compile_library freetype -DFT2_BUILD_LIBRARY -I"$ftconf" -I"$ft/include" \
    '-DFT_CONFIG_MODULES_H=<numivo_ftmodule.h>' '-DFT_CONFIG_OPTIONS_H=<numivo_ftoption.h>' -- "${ft_files[@]}"
  mkdir -p "$DEPS/include/freetype2"
  cp -r "$ft/include/freetype" "$ft/include/ft2build.h" "$DEPS/include/freetype2/"
  cp "$ftconf"/numivo_ft*.h "$DEPS/include/freetype2/"
}

# ---- SDL2_ttf over FreeType, without HarfBuzz ---------------------------------------------------
build_ttf() {
  current="SDL2_ttf (libsdl2-ttf ${VERSION[libsdl2-ttf]})"
  say "$current at ${SECONDS} s"
  ttf="$(source_dir libsdl2-ttf)"
  compile_library SDL2_ttf -I"$DEPS/include/SDL2" -I"$DEPS/include/freetype2" -DTTF_USE_HARFBUZZ=0 \
    '-DFT_CONFIG_MODULES_H=<numivo_ftmodule.h>' '-DFT_CONFIG_OPTIONS_H=<numivo_ftoption.h>' -- "$ttf/SDL_ttf.c"
  cp "$ttf/SDL_ttf.h" "$DEPS/include/SDL2/"
}

# ---- SQLite: Debian's tree makes the amalgamation (with the host compiler), emcc compiles it ---
build_sqlite() {
  current="SQLite (sqlite3 ${VERSION[sqlite3]})"
  say "$current at ${SECONDS} s"
  mkdir -p "$WORK/sqlite3"
  (cd "$WORK/sqlite3" && "$(source_dir sqlite3)/configure" --disable-tcl --disable-readline >configure.log 2>&1 \
    && make -j "$JOBS" sqlite3.c >make.log 2>&1) \
    || { tail -n 30 "$WORK/sqlite3/configure.log" "$WORK/sqlite3/make.log" 2>/dev/null; exit 1; }
  compile_library sqlite3 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -DSQLITE_OMIT_DEPRECATED -- "$WORK/sqlite3/sqlite3.c"
  cp "$WORK/sqlite3/sqlite3.h" "$WORK/sqlite3/sqlite3ext.h" "$DEPS/include/"
}

# ---- mbedtls: libmbedcrypto only (the linker keeps only the parts the game calls) --------------
build_mbedtls() {
  current="mbedtls (mbedtls ${VERSION[mbedtls]})"
  say "$current at ${SECONDS} s"
  emcmake cmake -S "$(source_dir mbedtls)" -B "$WORK/mbedtls" -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=$CFLAGS_ALL" \
    -DENABLE_PROGRAMS=OFF -DENABLE_TESTING=OFF -DUSE_SHARED_MBEDTLS_LIBRARY=OFF \
    -DUSE_STATIC_MBEDTLS_LIBRARY=ON -DMBEDTLS_FATAL_WARNINGS=OFF >"$WORK/mbedtls.configure.log" 2>&1 \
    || { tail -n 40 "$WORK/mbedtls.configure.log"; exit 1; }
  cmake --build "$WORK/mbedtls" -j "$JOBS" --target mbedcrypto >"$WORK/mbedtls.build.log" 2>&1 \
    || { tail -n 40 "$WORK/mbedtls.build.log"; exit 1; }
  cp "$WORK/mbedtls/library/libmbedcrypto.a" "$DEPS/lib/"
  cp -r "$(source_dir mbedtls)/include/mbedtls" "$(source_dir mbedtls)/include/psa" "$DEPS/include/"
}

# ---- fetch everything, then build: SDL2's configure (some hundred checks, a few minutes, on one
# core) runs beside the libraries that do not need it; SDL2_image and SDL2_ttf wait for it.
for p in "${SOURCES[@]}"; do
  current="$p (apt-get source)"
  fetch "$p"
done
build_sdl2 &
sdl2_job=$!
build_freetype
build_sqlite
build_mbedtls
current="SDL2 (libsdl2 ${VERSION[libsdl2]})"
wait "$sdl2_job"
sdl2_job=""
build_image
build_ttf

current=""
# Only what this script writes is replaced: the cache may be a folder the caller named.
rm -rf "$FINAL/include" "$FINAL/lib" "$STAMP"
mv "$DEPS/include" "$DEPS/lib" "$FINAL/"
printf '%s' "$stamp_text" >"$STAMP"
say "done in ${SECONDS} s: $(cd "$FINAL/lib" && ls lib*.a | tr '\n' ' ')"
