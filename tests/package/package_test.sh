#!/usr/bin/env bash
# The Debian package from build to removal: CPack builds it, dpkg installs
# it on this machine, the installed programs are used as a user would use
# them, and dpkg removes it again, leaving none of its files behind. The
# package never stays installed, whatever step fails.
#
# Usage: package_test.sh BUILD_DIR BUILT_TRACE WINDOW_CHECK
# Exit status 0 on success, 1 on failure, 77 when it cannot run here.
set -euo pipefail

build_dir=$1
built_trace=$2
window_check=$3
package=quindarvex
lock_file=/var/lock/quindarvex-package-test.lock
lock_seconds=600    # another build's run of this test may hold the machine
dpkg_seconds=300    # apt or dpkg of someone else may hold dpkg's lock

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "[$((SECONDS - started))s] $*"; }
started=$SECONDS

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root (this user is $(id -un))"
for tool in cpack dpkg dpkg-deb dpkg-query desktop-file-validate man flock; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh test)"
done

# One run at a time on this machine: the package is installed system-wide.
exec 9>"$lock_file"
flock -w "$lock_seconds" 9 || fail "another run held $lock_file for ${lock_seconds}s"

installed_status() { dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true; }
case "$(installed_status)" in
  "" | not-installed | config-files) ;;
  *) skip "$package is installed already; this test will not replace it" ;;
esac

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    echo "removing $package after a failure"
    dpkg --purge "$package" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# dpkg refuses at once while its lock is held: try again until the deadline.
run_dpkg() {
  local end=$((SECONDS + dpkg_seconds))
  until dpkg "$@" >"$work/dpkg.log" 2>&1; do
    grep -q 'lock' "$work/dpkg.log" || { cat "$work/dpkg.log"; return 1; }
    [ "$SECONDS" -lt "$end" ] || { cat "$work/dpkg.log"; return 1; }
    sleep 1
  done
}

step "building the package with CPack"
(cd "$build_dir" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
echo "  $(basename "$deb"), $(stat -c %s "$deb") bytes"

depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
for runtime in libglut3.12 libglu1-mesa libgl1-mesa-dri; do
  [[ ", $depends," == *", $runtime"[\ ,]* ]] || fail "Depends lacks $runtime"
done
[[ $depends == *libgl1* || $depends == *libopengl0* ]] ||
  fail "Depends names no OpenGL library"
[[ $depends != *-dev* ]] || fail "Depends names a development package"

# Directories of the package that exist before it is installed stay.
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's:/$::' |
  grep -v '^$' >"$work/contents"
while IFS= read -r path; do
  [ -e "$path" ] && echo "$path"
done <"$work/contents" >"$work/existing" || true
while IFS= read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "$path exists before the install"
done <"$work/contents"

step "installing it with dpkg"
installed=1
run_dpkg -i "$deb" || fail "dpkg -i failed"
[ "$(installed_status)" = installed ] || fail "dpkg does not list $package as installed"
dpkg -L "$package" | grep -v '^/\.$' >"$work/listed"
for path in /usr/bin/quindarvex /usr/bin/quindarvex-trace \
            /usr/share/applications/quindarvex.desktop \
            /usr/share/icons/hicolor/256x256/apps/quindarvex.png; do
  grep -Fxq "$path" "$work/listed" || fail "the package does not list $path"
  [ -e "$path" ] || fail "$path was not installed"
done
[ "$(command -v quindarvex-trace)" = /usr/bin/quindarvex-trace ] ||
  fail "quindarvex-trace on PATH is $(command -v quindarvex-trace)"

step "comparing the installed quindarvex-trace with the built one"
compare_trace() {
  local status_built=0 status_installed=0
  "$built_trace" "$@" >"$work/built.out" 2>"$work/built.err" || status_built=$?
  /usr/bin/quindarvex-trace "$@" >"$work/installed.out" 2>"$work/installed.err" ||
    status_installed=$?
  [ "$status_built" -eq "$status_installed" ] ||
    fail "quindarvex-trace $*: status $status_installed installed, $status_built built"
  cmp -s "$work/built.out" "$work/installed.out" ||
    fail "quindarvex-trace $*: the installed tool prints other rows"
  cmp -s "$work/built.err" "$work/installed.err" ||
    fail "quindarvex-trace $*: the installed tool complains otherwise"
  echo "  quindarvex-trace $*: $(wc -l <"$work/installed.out") lines, status $status_installed, same"
}
compare_trace
compare_trace --steps 4694
compare_trace --steps 9388 --every 3 vthetao=1 @5000:speed=5 @6000:keep-modified
compare_trace --help
compare_trace --steps 10 @11:vxo=1

step "checking the README and its pictures"
doc_dir=/usr/share/doc/quindarvex
grep -Fxq "$doc_dir/README.md" "$work/contents" || fail "the package holds no $doc_dir/README.md"
if grep -Fxq "$doc_dir/README.md" "$work/listed"; then
  pictures=$(grep -oE '!\[[^]]*\]\([^)]+\)' "$doc_dir/README.md" | sed 's/.*](//; s/)$//')
  [ -n "$pictures" ] || fail "the installed README shows no picture"
  for picture in $pictures; do
    grep -Fxq "$doc_dir/$picture" "$work/listed" ||
      fail "the package does not list $doc_dir/$picture, which the README shows"
    [ "$(file -b --mime-type "$doc_dir/$picture")" = image/png ] ||
      fail "$doc_dir/$picture is not a PNG picture"
    echo "  $doc_dir/$picture"
  done
else
  # As with man pages, a minimal system may tell dpkg to leave out /usr/share/doc.
  echo "  $doc_dir/README.md: not installed on this system (dpkg path-exclude)"
fi

step "checking the desktop entry and the man pages"
desktop-file-validate /usr/share/applications/quindarvex.desktop >"$work/desktop" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop")"
! grep -Eq '(error|warning):' "$work/desktop" || fail "desktop-file-validate: $(cat "$work/desktop")"
grep -Fxq 'Exec=quindarvex' /usr/share/applications/quindarvex.desktop ||
  fail "the desktop entry does not start quindarvex"
for page in quindarvex quindarvex-trace; do
  file=/usr/share/man/man1/$page.1.gz
  if grep -Fxq "$file" "$work/listed"; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings "$page" >"$work/page" 2>"$work/warnings" ||
      fail "man $page failed: $(cat "$work/warnings")"
    [ ! -s "$work/warnings" ] || fail "man --warnings $page: $(cat "$work/warnings")"
    grep -q "^NAME" <(col -bx <"$work/page") || fail "man $page shows no NAME section"
    echo "  man $page: $(wc -l <"$work/page") lines, no warnings"
  else
    # Some minimal systems tell dpkg not to install any man page.
    echo "  man $page: not installed on this system (dpkg path-exclude)"
  fi
done

step "running the installed quindarvex on a private X server"
"$window_check" /usr/bin/quindarvex escape || fail "the installed window, Escape"
"$window_check" /usr/bin/quindarvex close || fail "the installed window, WM_DELETE_WINDOW"

step "removing the package"
run_dpkg --purge "$package" || fail "dpkg --purge failed"
installed=0
[ "$(installed_status)" = "" ] || [ "$(installed_status)" = not-installed ] ||
  fail "dpkg still lists $package: $(installed_status)"
left=0
while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  grep -Fxq "$path" "$work/existing" && [ -d "$path" ] && continue
  echo "  left behind: $path"
  left=$((left + 1))
done <"$work/listed"
[ "$left" -eq 0 ] || fail "$left files or folders of the package are still there"
echo "  all $(wc -l <"$work/listed") paths that dpkg listed are gone or were there before"

step "done"
