#!/usr/bin/env bash
# cmake --install into a temporary prefix; an application built against the installed
# files with the pkg-config file opens, lays out and saves a drawing; the installed
# drawdt finds the installed class libraries.
source "$(dirname "$0")/lib.sh" "$1"
CMAKE=${CMAKE:-cmake}
prefix=$TMP/prefix
check "cmake --install" "$CMAKE" --install "$BUILD" --prefix "$prefix" > /dev/null
for f in bin/drawdt lib/datatypes/drawing.datatype lib/datatypes/svg.datatype lib/datatypes/dr2d.datatype \
         lib/libamigahost.a include/datatypes/drawingclass.h include/host/host.h include/interfaces/exec.h; do
  check "installed $f" [ -f "$prefix/$f" ]
done

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# The application lives in bin beside drawdt and finds the libraries in ../lib.
check "an application builds against the installed files" \
  g++ -std=c++20 -o "$prefix/bin/app" "$SOURCE/tests/tools/install/app.cpp" $(pkg-config --cflags --libs drawdt)
out=$(cd "$TMP" && "$prefix/bin/app" "$LIGHTHOUSE" saved.dr2d 200 100)
check "the application runs (status $?)" [ $? -eq 0 ]
check "the application reads the drawing's bounds" [ "$out" = "bounds 0 0 320 240" ]
check "the application saves DR2D" is_dr2d "$TMP/saved.dr2d"
# DRHD of a drawing laid out into 200 x 100: the floats 200.0 and 100.0.
check "the saved header holds the layout box" grep -q "4348000042c80000" <(od -An -tx1 -v "$TMP/saved.dr2d" | tr -d ' \n')

out=$("$prefix/bin/drawdt" --version)
check "the installed drawdt reports its libraries (status $?)" [ "$(grep -c '\.datatype ' <<< "$out")" -eq 3 ]
out=$("$prefix/bin/drawdt" info "$TMP/saved.dr2d")
check "the installed drawdt loads DR2D" has "$out" "class:          dr2d.datatype"
finish
