#!/usr/bin/env bash
# The browser game's download: each file's size and its size under gzip -9 (what a server
# compressing its answers sends), and the totals.
#   scripts/web/sizes.sh [FOLDER]      (default build/web/out)
set -euo pipefail
dir="${1:-build/web/out}"
total=0
total_gz=0
printf '%-14s %10s %10s\n' file bytes gzip
for f in numivo.wasm numivo.data numivo.js index.html page.js page.css icon.svg; do
  [ -f "$dir/$f" ] || { echo "sizes: $dir/$f is missing" >&2; exit 1; }
  bytes=$(stat -c %s "$dir/$f")
  gz=$(gzip -9 -c "$dir/$f" | wc -c)
  total=$((total + bytes))
  total_gz=$((total_gz + gz))
  printf '%-14s %10d %10d\n' "$f" "$bytes" "$gz"
done
printf '%-14s %10d %10d  (%.2f MB gzip)\n' total "$total" "$total_gz" "$(awk -v b="$total_gz" 'BEGIN { print b / 1048576 }')"
