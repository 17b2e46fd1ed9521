#!/bin/sh
# Writes web/fonts/glyphs.js from the desktop's GLUT fonts: builds the glyph
# reader in BUILD (default build, as make test configures it, with
# -DQUINDARVEX_TESTS=ON) and runs it on a private X server.
# Usage: tools/glut/make-glyphs.sh [BUILD]
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
cmake --build "$build" --target glyph_export
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a "$build/tools/glut/glyph_export" \
  > "$here/web/fonts/glyphs.js.new"
mv "$here/web/fonts/glyphs.js.new" "$here/web/fonts/glyphs.js"
echo "wrote web/fonts/glyphs.js"
