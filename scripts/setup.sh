#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run. Installs nothing that is
# already there, so a machine that has everything never touches the network.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev
  libfontconfig-dev fonts-comfortaa fonts-dejavu-core
  libopenal-dev libasound2-dev libsqlite3-dev libssl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  help2man
)
# `make fuzz` builds the fuzz targets with clang's libFuzzer.
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi
# `make measure` runs the window game on a virtual display and drives it.
if [ "${1:-}" = "--measure" ]; then
  PACKAGES+=(xvfb xdotool imagemagick x11-utils)
fi
# `make web` builds the browser game: emscripten, the libraries from Debian's sources (apt-get
# source needs dpkg-dev and a deb-src line, SQLite's amalgamation needs tclsh), node for
# emscripten's tools, and chromium to run the page headless.
WEB=0
if [ "${1:-}" = "--web" ]; then
  WEB=1
  PACKAGES=(cmake make g++ gzip dpkg-dev tcl emscripten nodejs npm chromium
            nlohmann-json3-dev fonts-comfortaa fonts-dejavu-core)
fi

# `make package` makes the Debian package (dpkg-shlibdeps computes its dependencies) and its
# screenshots; `make package-test` installs it, checks its menu entry and metainfo, starts it on a
# virtual display and removes it.
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=(dpkg-dev file lintian desktop-file-utils appstream xvfb xauth imagemagick)
fi

# A package is there when it is installed or an installed package provides it (nodesource's
# nodejs provides npm, for one).
installed_or_provided="$(dpkg-query -W -f='${Status}|${Package}, ${Provides}\n' 2>/dev/null \
  | sed -n 's/^install ok installed|//p' | tr ',' '\n' | sed 's/([^)]*)//; s/^ *//; s/ *$//' | sort -u)"
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qxF "$p" <<<"$installed_or_provided"; then
    missing+=("$p")
  fi
done

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
else
  SUDO=(false)
fi

# ---- the web build's deb-src line --------------------------------------------------------------
# apt-get source needs deb-src entries. When apt has none for the Debian release, one is written
# for each Debian archive apt already fetches binaries from (the same mirror, suites and
# components), in one deb822 file.
APT_ETC="${NUMIVO_APT_ETC:-/etc/apt}"
SRC_LIST="$APT_ETC/sources.list.d/numivo-deb-src.sources"

# Every entry of apt's lists, one line per type, address and suite:
#   type <TAB> uri <TAB> suite <TAB> components <TAB> signed-by
apt_entries() {
  local files=()
  [ -f "$APT_ETC/sources.list" ] && files+=("$APT_ETC/sources.list")
  for f in "$APT_ETC"/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
  if [ ${#files[@]} -gt 0 ]; then
    # One-line style: deb [options] uri suite component...
    awk '
      { sub(/#.*/, "") }
      $1 == "deb" || $1 == "deb-src" {
        type = $1; i = 2; signed = ""
        if ($2 ~ /^\[/) {
          while (i <= NF) {
            o = $i; gsub(/[][]/, "", o)
            if (o ~ /^signed-by=/) { sub(/^signed-by=/, "", o); signed = o }
            if ($i ~ /\]$/) { i++; break }
            i++
          }
        }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
        if (uri != "" && suite != "") printf "%s\t%s\t%s\t%s\t%s\n", type, uri, suite, comps, signed
      }' "${files[@]}"
  fi
  for f in "$APT_ETC"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # deb822 style: stanzas of "Field: value" lines parted by blank lines.
    awk '
      function flush(   n, t, u, s, a, b, c, i, j, k) {
        if (enabled != "no" && types != "") {
          n = split(types, t, " "); split(uris, u, " "); split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j in u) for (k in s)
            printf "%s\t%s\t%s\t%s\t%s\n", t[i], u[j], s[k], comps, signed
        }
        types = uris = suites = comps = signed = field = ""; enabled = "yes"
      }
      BEGIN { enabled = "yes" }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { if (field == "signed-by") next; sub(/^[ \t]+/, ""); value[field] = value[field] " " $0; set(field, value[field]); next }
      {
        field = tolower($0); sub(/:.*/, "", field)
        v = $0; sub(/^[^:]*:[ \t]*/, "", v); value[field] = v; set(field, v)
      }
      function set(f, v) {
        gsub(/[ \t]+/, " ", v); sub(/^ /, "", v); sub(/ $/, "", v)
        if (f == "types") types = v; else if (f == "uris") uris = v; else if (f == "suites") suites = v
        else if (f == "components") comps = v; else if (f == "signed-by") signed = v
        else if (f == "enabled") enabled = tolower(v)
      }
      END { flush() }' "$f"
  done
}

# The Debian release's own suites: <codename>, <codename>-updates, <codename>-security, ...
# (not a third party's archive that happens to sit in the same lists).
debian_codename() {
  local codename=""
  [ -r /etc/os-release ] && codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  echo "${NUMIVO_DEBIAN_CODENAME:-$codename}"
}

add_deb_src() {
  local codename entries wanted
  codename="$(debian_codename)"
  if [ -z "$codename" ]; then
    echo "setup: cannot tell the Debian release (no VERSION_CODENAME in /etc/os-release)" >&2
    return 1
  fi
  entries="$(apt_entries)"
  # A machine that already has a deb-src line for its Debian release is left as its owner set it.
  if awk -F'\t' -v c="$codename" '$1 == "deb-src" && ($3 == c || index($3, c "-") == 1 || index($3, c "/") == 1) { found = 1 }
       END { exit !found }' <<<"$entries"; then
    return 0
  fi
  wanted="$(awk -F'\t' -v c="$codename" '$1 == "deb" && ($3 == c || index($3, c "-") == 1 || index($3, c "/") == 1)' \
    <<<"$entries" | sort -u)"
  if [ -z "$wanted" ]; then
    echo "setup: apt fetches nothing from Debian $codename here; add a deb-src line for your mirror by hand" >&2
    return 1
  fi
  local text="" uri suite comps signed
  while IFS=$'\t' read -r _ uri suite comps signed; do
    text+="Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'"Components: ${comps:-main}"$'\n'
    [ -n "$signed" ] && text+="Signed-By: $signed"$'\n'
    text+=$'\n'
  done <<<"$wanted"
  [ -n "$text" ] || return 0
  local writer=("${SUDO[@]}" tee)
  if [ "$APT_ETC" != /etc/apt ]; then
    writer=(tee)
  elif [ "${SUDO[0]:-}" = false ]; then
    echo "setup: apt has no deb-src line for Debian's archives and this user cannot add one." >&2
    echo "setup: run this once as root, then try again: bash scripts/setup.sh --web" >&2
    exit 1
  fi
  echo "setup: adding Debian's source archives to apt ($SRC_LIST)"
  printf '# Debian source packages for the web build (apt-get source), added by scripts/setup.sh --web:\n# the same archives, suites and components as the deb lines beside it.\n%s' "$text" \
    | "${writer[@]}" "$SRC_LIST" >/dev/null
  NEED_UPDATE=1
}

NEED_UPDATE=0
if [ $WEB -eq 1 ]; then
  add_deb_src
  if [ "$APT_ETC" != /etc/apt ]; then
    # A trial on a copy of apt's folder (NUMIVO_APT_ETC): it writes the file and stops there.
    [ -f "$SRC_LIST" ] && cat "$SRC_LIST"
    exit 0
  fi
fi

if [ ${#missing[@]} -eq 0 ] && [ $NEED_UPDATE -eq 0 ]; then
  exit 0
fi

if [ "${SUDO[0]:-}" = false ]; then
  echo "setup: these packages are missing and this user cannot install them: ${missing[*]}" >&2
  echo "setup: run this once as root, then try again:" >&2
  echo "  bash scripts/setup.sh ${1:-}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
