#!/usr/bin/env bash
# Photographs the real window on a private X server: docs/screenshot.png, the
# ball high in flight with the HUD below it, and the package's icon, the ball
# at its launch point on the floor, cropped from a large window.
#
# Usage: docs/make-screenshot.sh [BUILD_DIR]   (default: build)
# Needs Xvfb, xdotool, xwd and ImageMagick's convert.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
program=$build/quindarvex
screenshot=$here/screenshot.png
icon=$here/../packaging/quindarvex.png

window_title='^QUINDARVEX TUTORIAL V1\.01$'
deadline_seconds=120
icon_window=2000     # pixels; the ball is then about 134 pixels wide
icon_crop=300        # pixels around the ball, scaled down to the icon
icon_size=256

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "make-screenshot: $*" >&2; exit 1; }

# Xvfb picks a free display and writes its number to the pipe.
start_xvfb() {
  local number
  exec 3< <(Xvfb -displayfd 1 -screen 0 2100x2100x24 -nolisten tcp \
                 -noreset 2>/dev/null & echo "$!")
  read -r xvfb_pid <&3
  read -r -t 10 number <&3 || fail "Xvfb announced no display"
  export DISPLAY=":$number" LIBGL_ALWAYS_SOFTWARE=1
}

# Starts the program; `window` is then the id of its window, once mapped.
start_program() {
  "$program" "$@" >"$work/stdout" &
  program_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible \
             --name "$window_title" | head -n 1) || true
  [ -n "$window" ] || fail "the window did not appear"
}

stop_program() {
  xdotool key Escape
  wait "$program_pid" || fail "the program did not end with status 0"
  program_pid=""
  [ -s "$work/stdout" ] && fail "the program printed: $(cat "$work/stdout")"
  return 0
}

grab() { xwd -id "$1" -silent >"$2"; }

# The centre and the width of the orange ball in a grab, as "x y width", read
# from a quarter-size copy for speed; empty if no ball shows.
ball_of() {
  local box
  box=$(convert "$1" -sample 25% \
          -fx '(r > 0.3 && b < 0.2 && r - g > 0.15) ? 1 : 0' \
          -format '%@' info: 2>/dev/null) || return 0
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}
  local x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  [ "$w" -ge 3 ] && [ "$h" -ge 3 ] || return 0
  echo "$(( (x + w / 2) * 4 )) $(( (y + h / 2) * 4 )) $(( w * 4 ))"
}

start_xvfb
[ -x "$program" ] || fail "no program at $program (build it first)"

# The screenshot: run the animation (the second key starts it), and stop it
# when the ball is high in its flight. The resting ball's centre is at row
# 602 and the top of the flight at row 396.
high_row=470
start_program
xdotool mousemove --window "$window" 375 375
xdotool key Return Return
end=$((SECONDS + deadline_seconds))
while :; do
  [ "$SECONDS" -lt "$end" ] || fail "the ball never stopped high in flight"
  grab "$window" "$work/running.xwd"
  read -r _ row _ <<<"$(ball_of "$work/running.xwd") 0 9999 0" || true
  [ "$row" -lt "$high_row" ] || continue
  xdotool key Return                       # stop
  grab "$window" "$work/stopped.xwd"
  read -r _ row _ <<<"$(ball_of "$work/stopped.xwd") 0 9999 0" || true
  [ "$row" -lt "$high_row" ] && break
  xdotool key Return                       # it landed meanwhile: go on
done
convert "$work/stopped.xwd" -strip "$screenshot"
stop_program
echo "wrote $screenshot (ball centre at row $row)"

# The icon: the first frame of a large window shows the ball on the floor at
# its launch point.
start_program -geometry "${icon_window}x${icon_window}+0+0"
end=$((SECONDS + deadline_seconds))
ball=""
while [ -z "$ball" ]; do
  [ "$SECONDS" -lt "$end" ] || fail "the large window showed no ball"
  grab "$window" "$work/large.xwd"
  ball=$(ball_of "$work/large.xwd")
done
read -r x y _ <<<"$ball"
half=$((icon_crop / 2))
convert "$work/large.xwd" \
  -crop "${icon_crop}x${icon_crop}+$((x - half))+$((y - half))" +repage \
  -resize "${icon_size}x${icon_size}" -strip "$icon"
stop_program
echo "wrote $icon"
