#!/usr/bin/env bash
# Installs the Debian package `make package` made, the way a player would (apt-get install ./numivo_….deb,
# which brings its dependencies), checks what it put on the system, starts the installed game from its
# menu entry's command (headless with a script, whose state report is checked, and in a window on a
# virtual display until the title shows), then removes it (dpkg -r) and checks that none of its files
# is left. Needs root (or sudo) and refuses to run where numivo is already installed: the test removes
# what it installs, and would take away a player's own copy.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "package-test: $*"; }
fail() { echo "package-test: FAILED: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
deb=$(ls -t build/release/package/numivo_*_"$arch".deb 2>/dev/null | head -n 1 || true)
[ -n "$deb" ] || fail "no build/release/package/numivo_*_$arch.deb: run make package first"
deb=$(realpath "$deb")

if [ "$(id -u)" -eq 0 ]; then SUDO=(); elif sudo -n true 2>/dev/null; then SUDO=(sudo); else
  fail "installing a package needs root or sudo"
fi
if dpkg-query -W -f='${Status}' numivo 2>/dev/null | grep -q "ok installed"; then
  fail "numivo is already installed on this machine; remove it first (dpkg -r numivo)"
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then "${SUDO[@]}" dpkg -r numivo >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Debian's own checks of a package (lintian refuses nothing as root but says it would rather not).
lintian_status=0
lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian finds errors or warnings in $deb"

say "installing $deb"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "$deb" > "$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get install"; }
installed=1
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' > "$work/files"
say "installed $(wc -l < "$work/files") files; depends: $(dpkg-query -W -f='${Depends}' numivo)"

# What a desktop and a software centre read of it.
# Named after the game's id (NUMIVO_APP_ID), whatever the build set it to.
desktop=$(grep -m1 '^/usr/share/applications/.*\.desktop$' "$work/files" || true)
metainfo=$(grep -m1 '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files" || true)
[ -n "$desktop" ] && [ -n "$metainfo" ] || fail "the package has no menu entry or no metainfo"
for f in /usr/games/numivo "$desktop" "$metainfo" /usr/share/numivo/assets/background.svg \
         /usr/share/numivo/config/numivo_config.json /usr/share/icons/hicolor/scalable/apps/numivo.svg \
         /usr/share/man/man6/numivo.6.gz /usr/share/doc/numivo/copyright; do
  [ -f "$f" ] || fail "$f is not installed"
done
desktop-file-validate "$desktop" || fail "the menu entry does not validate"
appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "metainfo"; }
for size in 48 64 128 256 512; do
  png=/usr/share/icons/hicolor/${size}x${size}/apps/numivo.png
  read -r w h < <(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$png")
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done
zcat /usr/share/man/man6/numivo.6.gz > "$work/numivo.6"
grep -q -- '\\-\\-headless' "$work/numivo.6" && grep -q '^\.SH FILES' "$work/numivo.6" ||
  fail "the manual page lacks the options or the files"

# The menu entry's command, as a desktop would start it.
command=$(sed -n 's/^Exec=//p' "$desktop")
# Debian keeps games in /usr/games, on every user's PATH (/etc/profile) but not on root's.
export PATH="$PATH:/usr/local/games:/usr/games"
[ "$(command -v "$command")" = /usr/games/numivo ] || fail "Exec=$command does not start /usr/games/numivo"

say "a headless game through '$command'"
cat > "$work/shot.txt" <<'SCRIPT'
pref-set tutorial True
restart
wait 1.7
press TitleUI/Play
frames 2
ad close
frames 2
press BoostUI/Play
wait 1.6
place 30 0
fire 31 0
wait 2.5
dump
quit
SCRIPT
# In the data folder the window game will use, so that it opens on the title, past the tutorial.
data="$work/home/.local/share/Numivo/numivo"
(cd "$work" && env -u XDG_DATA_HOME HOME="$work/home" "$command" --headless --script shot.txt --data "$data" \
   > dump.json 2> headless.log) ||
  { cat "$work/headless.log"; fail "the headless game"; }
python3 - "$work/dump.json" <<'CHECK' || fail "the headless game's state report"
import json, sys
d = json.loads(open(sys.argv[1]).readline())
cells = {c["i"]: c["num"] for c in d["cells"] if c["num"]}
# Two 2s met: one 4 (number index 1) where the first was, four points, the next shot awaited.
assert d["state"] == "SHOOT" and d["score"] == 4 and cells == {30: 1}, (d["state"], d["score"], cells)
CHECK

say "the window game through '$command' on a virtual display"
shot=build/release/package/installed-title.png
rm -f "$shot"
env -u XDG_DATA_HOME HOME="$work/home" timeout 60 xvfb-run -a -s "-screen 0 540x960x24" bash -c '
  "$1" --log-startup 2> "$2/window.log" & game=$!
  for _ in $(seq 1 200); do grep -q "start-up title_shown" "$2/window.log" && break; sleep 0.1; done
  sleep 0.5; import -window root "$3" 2>/dev/null || true
  kill -TERM "$game"; wait "$game"' _ "$command" "$work" "$(realpath -m "$shot")" ||
  { cat "$work/window.log"; fail "the window game did not end cleanly on SIGTERM"; }
grep -q "start-up title_shown" "$work/window.log" || { cat "$work/window.log"; fail "the window game never showed its title"; }
say "$(grep -o 'start-up title_shown ms=[0-9.]*' "$work/window.log"); the screen is in $shot"

say "removing"
"${SUDO[@]}" dpkg -r numivo > "$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r"; }
installed=0
left=$(while read -r f; do [ -e "$f" ] && echo "$f"; done < "$work/files" || true)
[ -z "$left" ] || fail "left behind: $left"
for d in /usr/share/numivo /usr/share/doc/numivo; do [ ! -e "$d" ] || fail "left behind: $d"; done
dpkg-query -W -f='${Status}' numivo 2>/dev/null | grep -q "not-installed\|^$" ||
  [ -z "$(dpkg-query -W -f='${Status}' numivo 2>/dev/null)" ] || fail "dpkg still lists numivo: $(dpkg-query -W -f='${Status}' numivo)"
say "passed: installed, started from its menu entry's command, removed without a trace"
