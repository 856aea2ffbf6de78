#!/usr/bin/env bash
# Side by side with abcm2ps: the benchmark music (bench/music) is written as
# a score file and as ABC by scv_bench_music, then printed to PDF by
# `scvtool print`, by abcm2ps + ps2pdf and by abcm2ps alone (PostScript, its
# native output) in turn, ROUNDS times each, alternating, so that all meet
# the same load. Each figure is the median of its rounds over the whole
# process, divided by the pages printed (abcm2ps's pages are those of its
# PDF).
#
#   bench/peers.sh            (PAGES=20 ROUNDS=3; SCORVANE_BUILD_DIR=build)
#
# Prints one line per score:
#   NAME: scorvane S s/page, abcm2ps+ps2pdf P s/page, ratio R, abcm2ps alone A s/page, ratio Q
#   (R = S / P, Q = S / A)
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${SCORVANE_BUILD_DIR:-$SOURCE_DIR/build}
PAGES=${PAGES:-20}
ROUNDS=${ROUNDS:-3}

install_peers() {
  local missing=() pkg
  for pkg in abcm2ps ghostscript poppler-utils; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

seconds() { date +%s.%N; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

pdf_pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }

install_peers
SCVTOOL=$BUILD_DIR/tools/scvtool/scvtool
MUSIC=$BUILD_DIR/bench/scv_bench_music
for program in "$SCVTOOL" "$MUSIC"; do
  [ -x "$program" ] || { echo "peers.sh: $program is missing; build the project first" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen

for name in light dense; do
  "$MUSIC" "$name" "$PAGES" "$WORK/$name.scv" "$WORK/$name.abc"
  : > "$WORK/ours"
  : > "$WORK/peer"
  : > "$WORK/alone"
  for ((round = 1; round <= ROUNDS; ++round)); do
    start=$(seconds)
    "$SCVTOOL" print "$WORK/$name.scv" "$WORK/$name.pdf" > /dev/null 2>&1
    end=$(seconds)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >> "$WORK/ours"

    start=$(seconds)
    abcm2ps -q "$WORK/$name.abc" -O "$WORK/$name.ps" > /dev/null 2>&1
    ps2pdf "$WORK/$name.ps" "$WORK/$name-abc.pdf"
    end=$(seconds)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >> "$WORK/peer"

    start=$(seconds)
    abcm2ps -q "$WORK/$name.abc" -O "$WORK/$name-alone.ps" > /dev/null 2>&1
    end=$(seconds)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >> "$WORK/alone"
  done
  ours_pages=$(pdf_pages "$WORK/$name.pdf")
  peer_pages=$(pdf_pages "$WORK/$name-abc.pdf")
  ours=$(median < "$WORK/ours")
  peer=$(median < "$WORK/peer")
  alone=$(median < "$WORK/alone")
  awk -v n="$name" -v s="$ours" -v sp="$ours_pages" -v p="$peer" -v pp="$peer_pages" -v a="$alone" 'BEGIN {
    s /= sp; p /= pp; a /= pp
    printf "%s: scorvane %.3f s/page, abcm2ps+ps2pdf %.3f s/page, ratio %.2f, abcm2ps alone %.3f s/page, ratio %.2f\n",
      n, s, p, s / p, a, s / a
  }'
done
