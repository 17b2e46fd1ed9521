#!/bin/sh
# Installs the Debian packages that a make target needs, skipping those that
# are there already. Usage: install-deps.sh run|test|bench|package|docs|web
set -eu

build="g++ make cmake freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev"
runtime="libglut3.12 libglu1-mesa libgl1 libgl1-mesa-dri"
display="xvfb xauth"
# The window tests and the benchmarks drive an X server of their own.
x_client="libx11-dev libxtst-dev"
# The web page is built with em++ and bundles npm packages. npm comes from
# Debian's package, unless the node installed already brings its own (which
# Debian's npm conflicts with).
npm=""
command -v npm >/dev/null 2>&1 || npm="npm"
web="make cmake emscripten nodejs $npm"
# The web page's tests and benchmarks: headless Chromium driven from node,
# a font for the page's menus.
browser="$web chromium fonts-dejavu-core"
# WebKit, the engine of every browser on an iPad or an iPhone: WebKitGTK's
# WebDriver, which brings the library and its MiniBrowser, on an X server.
webkit="webkit2gtk-driver xvfb xauth"
# The page's tests in a second engine, under an X server of their own.
second_engine="firefox-esr"

case "${1:-test}" in
  run) wanted="$build $runtime" ;;
  test) wanted="$build $runtime $display $x_client libgtest-dev valgrind
                libbenchmark-dev dpkg-dev file desktop-file-utils man-db
                $browser $webkit $second_engine" ;;
  bench) wanted="$build $runtime $display $x_client libbenchmark-dev
                 $browser" ;;
  package) wanted="$build $runtime dpkg-dev file" ;;
  web) wanted="$web" ;;
  docs) wanted="$build $runtime xvfb x11-apps x11-xserver-utils xdotool
                imagemagick gnuplot-nox fonts-dejavu-core" ;;
  *) echo "install-deps.sh: unknown set '$1' (run, test, bench, package, docs, web)" >&2
     exit 2 ;;
esac

missing=""
for package in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "installing:$missing"
$sudo apt-get update
# shellcheck disable=SC2086
$sudo env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends $missing
