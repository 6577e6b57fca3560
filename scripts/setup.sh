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

# `make package` makes the Debian package (dpkg-shlibdeps computes its dependencies) and its
# screenshots; `make package-test` installs it, checks its menu entry and metainfo, starts it on a
# virtual display and removes it.
if [ "${1:-}" = "--package" ]; then
  PACKAGES+=(dpkg-dev file lintian desktop-file-utils appstream xvfb xauth imagemagick)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
else
  echo "setup: these packages are missing and this user cannot install them." >&2
  echo "setup: run this once as root, then try again:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
