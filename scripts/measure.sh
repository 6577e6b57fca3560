#!/usr/bin/env bash
# The whole-process figures of the window game, measured beside a bare SDL2 window that only
# clears and presents at 60 frames a second (bench/reference/bare_window.cpp), on a virtual X
# display, with public tools only (Xvfb, xdotool, ImageMagick, /proc):
#   - processor time on the title doing nothing, and during play (aiming and shooting);
#   - exec to the first picture, to the title showing and to the title in (--log-startup's lines);
#   - resident memory on the title.
# Each figure is the median of RUNS runs, the programs interleaved run by run (the machine may be
# shared and noisy). A second game binary (an older build) can be measured alongside.
#
#   scripts/measure.sh [--runs N] [--renderer software|accelerated] [--compare OLD_NUMIVO]
#   make measure            (the release build, 5 runs)
#
# What it looked at is kept in build/measure/ (the title and play screenshots of the first run).
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=5
RENDERER=software
GAME=build/release/numivo
BARE=build/release/numivo_bare_window
COMPARE=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) RUNS="$2"; shift 2 ;;
    --renderer) RENDERER="$2"; shift 2 ;;
    --compare) COMPARE="$2"; shift 2 ;;
    --game) GAME="$2"; shift 2 ;;
    *) echo "usage: scripts/measure.sh [--runs N] [--renderer software|accelerated] [--compare OLD_NUMIVO]" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "measure: $tool is missing (scripts/setup.sh --measure installs it)" >&2; exit 1; }
done
for bin in "$GAME" "$BARE" ${COMPARE:+"$COMPARE"}; do
  [ -x "$bin" ] || { echo "measure: $bin is not built (make build-release)" >&2; exit 1; }
done

OUT=build/measure
rm -rf "$OUT"
mkdir -p "$OUT"
TICKS=$(getconf CLK_TCK)

# A display of our own.
DISPLAY_NUMBER=""
for n in $(seq 140 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUMBER=$n; break; fi
done
[ -n "$DISPLAY_NUMBER" ] || { echo "measure: no free X display" >&2; exit 1; }
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Processor time (utime + stime) of a process in milliseconds.
cpu_ms() { awk -v t="$TICKS" '{ print ($14 + $15) * 1000 / t }' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
now_ms() { local t=$EPOCHREALTIME; echo "${t/./}" | awk '{ printf "%.3f", $1 / 1000 }'; }
# A moment of a start in a program's output ("start-up first_picture ... unix_ms=N", the bare
# window's too), as milliseconds after START_MS.
since_start() {
  awk -v key="$2" -v s="$3" '$0 ~ "start-up " key " " {
    for (i = 1; i <= NF; i++) if ($i ~ /^unix_ms=/) { sub(/^unix_ms=/, "", $i); printf "%.1f\n", $i - s; exit } }' "$1"
}

# Processor time over ten quiet seconds, and the resident memory then, of the program PID under TAG.
sample_idle() {
  local a b
  a=$(cpu_ms "$PID"); sleep 10; b=$(cpu_ms "$PID")
  echo "$1 idle_cpu_pct $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b - a) / 100 }')"
  echo "$1 rss_mib $(rss_mib "$PID")"
}

# Starts a program with fresh data; sets PID and START_MS (the moment of its exec).
launch() {
  local log=$1; shift
  : > "$log"
  START_MS=$(now_ms)
  "$@" > "$log" 2>&1 &
  PID=$!
}
window_of() { xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n1; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# One run of the game: idle on the title, then a game played.
measure_game() {
  local bin=$1 tag=$2 run=$3 data="$OUT/data-$2-$3" log="$OUT/$2-$3.log"
  rm -rf "$data"
  # A returning player, past the tutorial, so the game opens on the title.
  printf 'pref-set tutorial True\nquit\n' > "$OUT/returning.txt"
  "$bin" --headless --data "$data" --script "$OUT/returning.txt" >/dev/null 2>&1
  # The very first start in a data folder rasterises the big pictures and keeps them: timed on its
  # own, then the game is started as a player starts it every other time.
  local flags=()
  [ "$tag" = numivo ] && flags=(--renderer "$RENDERER" --log-startup)
  launch "$log" "$bin" --data "$data" "${flags[@]}"
  sleep 2.5
  echo "$tag first_start_picture_ms $(since_start "$log" first_picture "$START_MS")"
  kill "$PID"; wait "$PID" 2>/dev/null || true
  # (An older build may not know --renderer; its choice on this machine is the same as auto's.)
  launch "$log" "$bin" --data "$data" "${flags[@]}"
  sleep 4
  sample_idle "$tag"
  echo "$tag first_picture_ms $(since_start "$log" first_picture "$START_MS")"
  echo "$tag title_shown_ms $(since_start "$log" title_shown "$START_MS")"
  echo "$tag title_in_ms $(since_start "$log" title_in "$START_MS")"
  local w; w=$(window_of "$PID")
  [ "$run" = 1 ] && import -window "$w" "$OUT/$tag-title.png"
  # Play: the title's button, the advertisement's close (or the boost's play), the boost's play;
  # then aim back and forth with the button held, letting go now and then to shoot.
  click "$w" 270 582; sleep 1.5
  click "$w" 270 688; sleep 1.0
  click "$w" 270 688; sleep 2.0
  local a b t0 t1
  a=$(cpu_ms "$PID"); t0=$(now_ms)
  for shot in 1 2 3 4 5; do
    xdotool mousemove --window "$w" 270 620 mousedown 1
    for x in 120 170 220 270 320 370 420 370 320 270; do
      xdotool mousemove --window "$w" "$x" 560; sleep 0.18
    done
    xdotool mouseup 1
  done
  b=$(cpu_ms "$PID"); t1=$(now_ms)
  echo "$tag play_cpu_pct $(awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f", 100 * (b - a) / (t1 - t0) }')"
  [ "$run" = 1 ] && import -window "$w" "$OUT/$tag-play.png"
  kill "$PID"; wait "$PID" 2>/dev/null || true
}

measure_bare() {
  local run=$1 log="$OUT/bare-$1.log"
  launch "$log" "$BARE" --seconds 16 --renderer "$RENDERER"
  sleep 4
  sample_idle bare
  echo "bare first_picture_ms $(since_start "$log" first_picture "$START_MS")"
  kill "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true
}

RESULTS="$OUT/results.txt"
: > "$RESULTS"
for run in $(seq "$RUNS"); do
  echo "measure: run $run of $RUNS" >&2
  measure_bare "$run" | tee -a "$RESULTS" >&2
  measure_game "$GAME" numivo "$run" | tee -a "$RESULTS" >&2
  [ -n "$COMPARE" ] && measure_game "$COMPARE" compared "$run" | tee -a "$RESULTS" >&2
done

# Medians and ratios.
awk -v compare="${COMPARE:+1}" '
  function median(key,   n, i, j, t, v) {
    n = count[key]; if (n == 0) return "";
    for (i = 1; i <= n; i++) v[i] = values[key, i];
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  NF == 3 && $3 != "" { key = $1 SUBSEP $2; values[key, ++count[key]] = $3 }
  END {
    n = split("idle_cpu_pct play_cpu_pct first_picture_ms first_start_picture_ms title_shown_ms title_in_ms rss_mib", figures, " ")
    names["idle_cpu_pct"] = "CPU on the title, idle (% of a core)"
    names["play_cpu_pct"] = "CPU during play (% of a core)"
    names["first_picture_ms"] = "exec -> first picture (ms)"
    names["first_start_picture_ms"] = "the same, first start in a data folder"
    names["title_shown_ms"] = "exec -> title showing (ms)"
    names["title_in_ms"] = "exec -> title in, entrance played (ms)"
    names["rss_mib"] = "resident memory on the title (MiB)"
    goals["idle_cpu_pct"] = "<= 2 x bare"; goals["play_cpu_pct"] = "<= 3 x bare"
    goals["first_picture_ms"] = "<= 100"; goals["first_start_picture_ms"] = "-"; goals["title_shown_ms"] = "<= 1150"; goals["title_in_ms"] = "-"; goals["rss_mib"] = "<= 40"
    printf "%-40s %10s %10s %8s", "figure (median)", "numivo", "bare", "ratio"
    if (compare) printf " %10s", "compared"
    printf "  goal\n"
    for (f = 1; f <= n; f++) {
      k = figures[f]; g = median("numivo" SUBSEP k); b = median("bare" SUBSEP k)
      if (k == "play_cpu_pct") b = median("bare" SUBSEP "idle_cpu_pct")
      if (k == "first_start_picture_ms") b = median("bare" SUBSEP "first_picture_ms")
      r = (g != "" && b != "" && b > 0) ? sprintf("%.2f", g / b) : "-"
      if (b == "") b = "-"
      printf "%-40s %10s %10s %8s", names[k], g == "" ? "-" : g, b == "" ? "-" : b, r
      if (compare) { c = median("compared" SUBSEP k); printf " %10s", c == "" ? "-" : c }
      printf "  %s\n", goals[k]
    }
  }' "$RESULTS" | tee "$OUT/table.txt"
