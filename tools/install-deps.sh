#!/bin/sh
# Installs the Debian packages that a make target needs, skipping those that
# are there already. Usage: install-deps.sh run|test|bench|package|docs|web
#
# The package manager may be busy with another install (an unattended
# upgrade takes its locks at times of its own): the script then waits for
# its locks, saying so once, for at most QUINDARVEX_LOCK_WAIT seconds (600).
# The commands and the locks can be stood in for, for the script's own test:
# QUINDARVEX_APT_GET, QUINDARVEX_DPKG_QUERY and QUINDARVEX_PACKAGE_LOCKS.
set -eu

apt_get=${QUINDARVEX_APT_GET:-apt-get}
dpkg_query=${QUINDARVEX_DPKG_QUERY:-dpkg-query}
# dpkg's, its front end's, the package lists' and the downloads' locks.
locks=${QUINDARVEX_PACKAGE_LOCKS:-"/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock
  /var/lib/apt/lists/lock /var/cache/apt/archives/lock"}
lock_wait=${QUINDARVEX_LOCK_WAIT:-600}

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

# A package counts as there once it is unpacked and configured: one whose
# triggers are still to run (as while another install is under way) works.
missing=""
for package in $wanted; do
  status=$($dpkg_query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *" ok installed" | *" ok triggers-pending" | *" ok triggers-awaited") ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

# The holders of the package manager's locks, one "PID PATH" a line, from
# the kernel's table of POSIX locks (apt and dpkg lock with fcntl).
lock_holders() {
  lslocks --noheadings --raw --output PID,PATH 2>/dev/null |
    while read -r pid path; do
      for lock in $locks; do
        if [ "$path" = "$lock" ]; then echo "$pid $path"; fi
      done
    done
}

# Waits until no lock is held; fails once the deadline has passed.
waited=0
wait_for_locks() {
  holders=$(lock_holders)
  [ -z "$holders" ] && return 0
  if [ "$waited" -eq 0 ]; then
    echo "install-deps.sh: the package manager is busy ($(echo "$holders" |
      head -n 1)); waiting up to $lock_wait s for its locks"
  fi
  while [ -n "$holders" ]; do
    if [ "$waited" -ge "$lock_wait" ]; then
      echo "install-deps.sh: the package manager's locks are still held" \
           "after $lock_wait s: $(echo "$holders" | tr '\n' ' ')" >&2
      return 1
    fi
    sleep 1
    waited=$((waited + 1))
    holders=$(lock_holders)
  done
}

# apt-get with its arguments, waiting for the locks first, and again if it
# failed because another process took them in between.
apt() {
  while :; do
    wait_for_locks
    # shellcheck disable=SC2086
    if $sudo env DEBIAN_FRONTEND=noninteractive $apt_get "$@"; then
      return 0
    fi
    [ -n "$(lock_holders)" ] || return 1
  done
}

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "installing:$missing"
apt update
# shellcheck disable=SC2086
apt install -y --no-install-recommends $missing
