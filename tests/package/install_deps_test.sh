#!/usr/bin/env bash
# tools/install-deps.sh against stand-ins for dpkg-query and apt-get, and a
# lock of its own that another process holds: a package counts as there in
# each state in which it works, and while the lock is held the script waits,
# says so once, and calls apt-get only after the lock is let go; past its
# deadline it fails without calling apt-get at all.
#
# Usage: install_deps_test.sh SOURCE_DIR
set -uo pipefail

script=$1/tools/install-deps.sh
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg-query: every package in the state that $work/status holds.
cat >"$work/dpkg-query" <<'STAND_IN'
#!/bin/sh
cat "$STAND_IN_DIR/status"
STAND_IN
# apt-get: refuses as the real one does while the lock is held, and
# otherwise logs its arguments.
cat >"$work/apt-get" <<'STAND_IN'
#!/bin/sh
if lslocks --noheadings --raw --output PATH | grep -qxF "$STAND_IN_DIR/lock"; then
  echo "E: Could not get lock $STAND_IN_DIR/lock" >&2
  exit 100
fi
echo "$*" >>"$STAND_IN_DIR/calls"
STAND_IN
chmod +x "$work/dpkg-query" "$work/apt-get"

# run SET: the script with the stand-ins; its output in $work/out.
run() {
  rm -f "$work/calls"
  STAND_IN_DIR=$work QUINDARVEX_DPKG_QUERY=$work/dpkg-query \
    QUINDARVEX_APT_GET=$work/apt-get QUINDARVEX_PACKAGE_LOCKS="$work/lock" \
    sh "$script" "$1" >"$work/out" 2>&1
}

# hold SECONDS: an fcntl lock on $work/lock, as apt and dpkg take theirs,
# held by another process until the time is up.
hold() {
  : >"$work/holder"
  perl -e '
    use Fcntl qw(F_SETLK F_WRLCK SEEK_SET);
    open(my $fh, ">>", $ARGV[0]) or die "open: $!";
    my $lock = pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 0, 0, 0);
    fcntl($fh, F_SETLK, $lock)
      or die "lock: $!";
    open(my $ready, ">", $ARGV[1]) or die "ready: $!";
    print $ready "$$"; close $ready;
    sleep $ARGV[2];' "$work/lock" "$work/holder.new" "$1" &
  holder=$!
  # Polled for up to a minute: a loaded machine may start perl slowly.
  for _ in $(seq 600); do
    [ -s "$work/holder.new" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/holder.new" ]; then
    echo "FAIL: the stand-in holder never took the lock"
    exit 1
  fi
  mv "$work/holder.new" "$work/holder"
}

# Each state that dpkg reports, and whether the package is to be installed.
while IFS='|' read -r status installs; do
  printf '%s' "$status" >"$work/status"
  run web
  code=$?
  if [ "$installs" = yes ]; then
    [ "$code" -eq 0 ] && grep -q '^install -y --no-install-recommends ' "$work/calls" ||
      fail "'$status': not installed (status $code): $(cat "$work/out")"
  else
    [ "$code" -eq 0 ] && [ ! -e "$work/calls" ] ||
      fail "'$status' counts as missing (status $code): $(cat "$work/out")"
  fi
done <<'CASES'
install ok installed|no
hold ok installed|no
install ok triggers-pending|no
install ok triggers-awaited|no
install ok unpacked|yes
install ok half-configured|yes
deinstall ok config-files|yes
|yes
CASES

printf 'deinstall ok config-files' >"$work/status"

# A lock held for 20 s: the script waits for it, then installs.
hold 20
run web
code=$?
if [ "$code" -ne 0 ]; then
  fail "with the lock held: status $code: $(cat "$work/out")"
elif lslocks --noheadings --raw --output PATH | grep -qxF "$work/lock"; then
  fail "the script ended while the lock was still held"
elif [ "$(grep -c 'waiting up to' "$work/out")" -ne 1 ]; then
  fail "not one line saying that it waits: $(cat "$work/out")"
elif [ "$(head -n 1 "$work/calls")" != "update" ] ||
     ! grep -q '^install ' "$work/calls"; then
  fail "apt-get not called for the lists, then the install: $(cat "$work/calls")"
fi
wait "$holder" 2>/dev/null
holder=""

# A lock held past the deadline: a failure, and apt-get never called.
hold 30
QUINDARVEX_LOCK_WAIT=2 run web
code=$?
if [ "$code" -eq 0 ]; then
  fail "past the deadline: status 0"
elif [ -e "$work/calls" ]; then
  fail "apt-get called while the lock was held: $(cat "$work/calls")"
elif ! grep -q 'still held after 2 s' "$work/out"; then
  fail "the failure does not say why: $(cat "$work/out")"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "install-deps.sh: every case as expected"
