#!/usr/bin/env bash
# The man pages, the desktop entry and the README say what the programs do:
# the pages render without a warning, the desktop entry is valid, every menu
# label is in the window's page and in the README, and the trace tool's page
# names every option, event, column and exit status of its usage text. The
# README's links and pictures are there, the window's page names where the
# package puts the README, and docs/DEVELOPING.md names the build options
# that the build has.
#
# Usage: documentation_test.sh SOURCE_DIR TRACE_PROGRAM LABEL_PRINTER
set -uo pipefail

source_dir=$1
trace=$2
label_printer=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# render PAGE WIDTH: the page as plain text.
render() { MANWIDTH=$2 man -l "$1" 2>/dev/null | col -bx; }

desktop=$source_dir/packaging/quindarvex.desktop
if ! desktop-file-validate "$desktop" >"$work/desktop" 2>&1; then
  fail "desktop-file-validate rejects $desktop: $(cat "$work/desktop")"
elif grep -Eq '(error|warning):' "$work/desktop"; then
  fail "desktop-file-validate: $(cat "$work/desktop")"
fi

for page in quindarvex.1 quindarvex-trace.1; do
  path=$source_dir/packaging/$page
  if ! MANWIDTH=80 man --warnings -l "$path" >"$work/out" 2>"$work/err"; then
    fail "man cannot render $page: $(cat "$work/err")"
  elif [ -s "$work/err" ]; then
    fail "man --warnings on $page: $(cat "$work/err")"
  fi
done

# Wide enough that no label is broken across lines.
render "$source_dir/packaging/quindarvex.1" 250 >"$work/window-page"
"$label_printer" >"$work/labels" || fail "cannot list the menu labels"
while IFS= read -r label; do
  grep -Fq -- "$label" "$work/window-page" ||
    fail "the quindarvex page lacks the menu label \"$label\""
  grep -Fq -- "$label" "$source_dir/README.md" ||
    fail "README.md lacks the menu label \"$label\""
done <"$work/labels"

render "$source_dir/packaging/quindarvex-trace.1" 250 >"$work/trace-page"
"$trace" --help >"$work/usage" || fail "quindarvex-trace --help failed"
options=$(grep -oE -- '--[a-z]+' "$work/usage" | sort -u)
events=$(grep -oE -- '\b[A-Za-z]+=V\b|\bkeep-[a-z]+\b' "$work/usage" | sort -u)
[ -n "$options" ] && [ -n "$events" ] || fail "no options or events in --help"
for word in $options $events; do
  grep -Fq -- "$word" "$work/trace-page" ||
    fail "the quindarvex-trace page lacks \"$word\" of the usage text"
done

header=$("$trace" --steps 1 | head -n 1)
grep -Fxq -- "$header" <(sed 's/^ *//' "$work/trace-page") ||
  fail "the quindarvex-trace page lacks the CSV header $header"
for column in ${header//,/ }; do
  grep -Eq "^ {7}(.*, )?$column(,| |$)" "$work/trace-page" ||
    fail "the quindarvex-trace page does not describe the column $column"
done

# The derived columns' headers, units and all, as the page gives them: the
# lines after "per unit mass:", joined.
derived=$("$trace" --steps 1 --derived | head -n 1)
derived=${derived#"$header,"}
documented=$(awk '/energies are per unit mass:/ { found = 1; next }
  found && NF { gsub(/^ +| +$/, ""); printf "%s", $0; taken = 1; next }
  taken { exit }' "$work/trace-page")
[ "$derived" = "$documented" ] ||
  fail "the derived columns are headed '$derived', the page says '$documented'"

# The default number of steps, as the tool runs it and as the page says.
default_steps=$(( $("$trace" | wc -l) - 1 ))
grep -q "default $default_steps," "$work/usage" ||
  fail "--help does not give the default of $default_steps steps"
grep -q "default $default_steps," "$work/trace-page" ||
  fail "the quindarvex-trace page does not give the default of $default_steps steps"

# Every exit status of the usage text is an entry of the page's section.
statuses=$(sed -n 's/^Exit status: //p' "$work/usage" | grep -oE '\b[0-9]+\b')
[ -n "$statuses" ] || fail "no exit status in --help"
sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$work/trace-page" >"$work/statuses"
for status in $statuses; do
  grep -Eq "^ +$status( |$)" "$work/statuses" ||
    fail "the quindarvex-trace page does not list exit status $status"
done
"$trace" --no-such-option >/dev/null 2>&1
bad_input_status=$?
grep -Eq "^ +$bad_input_status( |$)" "$work/statuses" ||
  fail "bad input ends the tool with $bad_input_status, which the page does not list"

# Every file that the README or docs/DEVELOPING.md links to or shows.
for doc in README.md docs/DEVELOPING.md; do
  links=$(grep -oE '\]\([^)#]+\)' "$source_dir/$doc" | sed 's/^](//; s/)$//' |
            grep -vE '^[a-z]+:' || true)
  [ "$doc" != README.md ] || [ -n "$links" ] || fail "README.md has no links"
  for link in $links; do
    [ -f "$(dirname "$source_dir/$doc")/$link" ] ||
      fail "$doc links to $link, which is not there"
  done
done

# The package installs the README in the documentation folder that the
# window's page names; the README's pictures go with it (packaging/).
readme=/usr/share/doc/quindarvex/README.md
grep -Fq -- "$readme" "$work/window-page" ||
  fail "the quindarvex page does not name $readme"
for picture in $(grep -oE '!\[[^]]*\]\([^)]+\)' "$source_dir/README.md" |
                   sed 's/.*](//; s/)$//'); do
  grep -Fq -- "$picture" "$source_dir/packaging/CMakeLists.txt" ||
    fail "the package does not install $picture, which the README shows"
done

# The build options that docs/DEVELOPING.md tells of are those of the build:
# its options and its cache variables.
declared=$(cat "$source_dir/CMakeLists.txt" "$source_dir"/*/CMakeLists.txt |
             grep -oE '^(option|set)\(QUINDARVEX_[A-Z_]+' |
             sed -E 's/^(option|set)\(//' | sort -u)
told=$(grep -oE '`QUINDARVEX_[A-Z_]+`' "$source_dir/docs/DEVELOPING.md" |
         tr -d '`' | sort -u)
[ -n "$declared" ] || fail "no QUINDARVEX_ option in the CMake files"
[ "$declared" = "$told" ] ||
  fail "build options: CMake has $(echo $declared), docs/DEVELOPING.md tells of $(echo $told)"

if [ "$failures" -ne 0 ]; then
  echo "$failures documentation checks failed"
  exit 1
fi
echo "documentation matches the programs"
