#!/usr/bin/env bash
# Photographs the real window on a private X server: docs/screenshot.png, the
# ball high in flight with the HUD below it, and the package's icon, the ball
# at its launch point on the floor, cropped from a large window. Both show a
# fixed state of the model, so that every run writes the same bytes.
#
# Usage: docs/make-screenshot.sh [BUILD_DIR]   (default: build)
# Needs Xvfb, xdotool, xrefresh, xwd and ImageMagick's convert.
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
# The animation stays stopped. The first frame, drawn when the window is
# mapped, takes the model two steps, and so does every exposure: frame 300
# shows steps 599 and 600, 2.1 s into the first flight, the ball high up.
screenshot_frames=300
window_height=750
frame_seconds=20     # for one frame to be drawn after an exposure
# PNG files without time stamps or other metadata.
png_options=(-strip -define png:exclude-chunks=date,time)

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

# The intro screen's lines begin left of where the HUD's do: its violet text
# there shows that the window has drawn its first frame and no other.
# Usage: shows_intro GRAB WINDOW_HEIGHT
shows_intro() {
  local violet
  violet=$(convert "$1" -crop 35x105+175+$(($2 - 120)) +repage \
             -fill black +opaque '#8000FF' -fill white -opaque '#8000FF' \
             -format '%[fx:round(mean * w * h)]' info:)
  [ "$violet" -gt 50 ]
}

# Exposes the window once and waits until the frame it asks for is drawn:
# one exposure at a time, since exposures that arrive together make a single
# frame. Every frame differs from the one before, the ball having moved.
next_frame() {
  local before
  before=$(md5sum <"$work/frame.xwd")
  xrefresh -none
  local end=$((SECONDS + frame_seconds))
  while :; do
    grab "$window" "$work/frame.xwd"
    [ "$(md5sum <"$work/frame.xwd")" != "$before" ] && return 0
    [ "$SECONDS" -lt "$end" ] || fail "no frame drawn after an exposure"
  done
}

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

# The screenshot.
start_program
xdotool mousemove --window "$window" 375 375
end=$((SECONDS + deadline_seconds))
until grab "$window" "$work/frame.xwd" && [ -n "$(ball_of "$work/frame.xwd")" ]; do
  [ "$SECONDS" -lt "$end" ] || fail "the window showed no ball"
done
shows_intro "$work/frame.xwd" "$window_height" || fail "the first frame is not the intro screen"
for ((frame = 2; frame <= screenshot_frames; frame++)); do
  next_frame
done
read -r _ row _ <<<"$(ball_of "$work/frame.xwd") 0 9999 0" || true
convert "$work/frame.xwd" "${png_options[@]}" "$screenshot"
stop_program
echo "wrote $screenshot (frame $screenshot_frames, ball centre at row $row)"

# The icon: the first frame of a large window shows the ball on the floor at
# its launch point; nothing exposes the window again.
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
  -resize "${icon_size}x${icon_size}" "${png_options[@]}" "$icon"
stop_program
echo "wrote $icon"
