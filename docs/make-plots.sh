#!/usr/bin/env bash
# Plots quindarvex-trace runs with gnuplot: the reference ball over two
# bounces, and the same ball launched with half its spin over four.
#
# Usage: docs/make-plots.sh [BUILD_DIR]   (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
trace=$build/quindarvex-trace
bounce_steps=2347   # one bounce of the reference ball at the start-up speed

[ -x "$trace" ] || { echo "make-plots: no $trace (build it first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# plot OUTPUT HEADING TRACE-ARGUMENTS...
plot() {
  local output=$1 heading=$2
  shift 2
  "$trace" "$@" >"$work/trace.csv"
  gnuplot -e "data='$work/trace.csv'; output='$here/$output'; heading='$heading'" \
    "$here/bounces.gp"
  echo "wrote $here/$output"
}

plot reference-bounces.png \
  "Reference ball, two bounces: quindarvex-trace --steps $((2 * bounce_steps))" \
  --steps $((2 * bounce_steps))
plot spin-halved.png \
  "Launch spin halved, four bounces: quindarvex-trace --steps $((4 * bounce_steps)) vthetao=1" \
  --steps $((4 * bounce_steps)) vthetao=1
