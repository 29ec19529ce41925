#!/usr/bin/env bash
# cmake --install into a temporary prefix: everything in its place, the headers under
# include/drawdt/; the README's example program, taken from the README's own text, builds
# against the installed files through pkg-config and runs from anywhere, finding the
# class libraries of its install by itself; the installed drawdt finds them too.
source "$(dirname "$0")/lib.sh" "$1"
CMAKE=${CMAKE:-cmake}
prefix=$TMP/prefix
check "cmake --install" "$CMAKE" --install "$BUILD" --prefix "$prefix" > /dev/null
for f in bin/drawdt lib/datatypes/drawing.datatype lib/datatypes/svg.datatype lib/datatypes/dr2d.datatype \
         lib/libamigahost.a lib/pkgconfig/drawdt.pc include/drawdt/datatypes/drawingclass.h \
         include/drawdt/host/host.h include/drawdt/interfaces/exec.h share/doc/drawdt/example.cpp; do
  check "installed $f" [ -f "$prefix/$f" ]
done
check "nothing but drawdt/ in include/" [ "$(ls "$prefix/include")" = drawdt ]

# The example, exactly as the README shows it: its first C++ block.
awk '/^```cpp$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$SOURCE/README.md" > "$TMP/example.cpp"
check "the README has an example" [ -s "$TMP/example.cpp" ]
check "the installed example is the README's" cmp -s "$TMP/example.cpp" "$prefix/share/doc/drawdt/example.cpp"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
mkdir "$TMP/elsewhere"
check "the example builds against the installed files, without warnings" \
  g++ -std=c++20 -Wall -Wextra -Werror -o "$TMP/elsewhere/example" "$TMP/example.cpp" $(pkg-config --cflags --libs drawdt)
out=$(cd "$TMP/elsewhere" && ./example "$LIGHTHOUSE" saved.dr2d)
check "the example runs outside the prefix (status $?)" [ $? -eq 0 ]
check "the example drew the drawing ($out)" has "$out" "at 320x240"
check "the example saved DR2D" is_dr2d "$TMP/elsewhere/saved.dr2d"
# DRHD of a drawing laid out into 319 x 239: the floats 319.0 and 239.0.
check "the saved header holds the layout box" grep -q "439f8000436f0000" <(od -An -tx1 -v "$TMP/elsewhere/saved.dr2d" | tr -d ' \n')
err=$(cd "$TMP/elsewhere" && ./example missing.svg x.dr2d 2>&1)
check "the example reports a missing file" [ $? -eq 1 ] && has "$err" "missing.svg"

out=$("$prefix/bin/drawdt" --version)
check "the installed drawdt reports its libraries (status $?)" [ "$(grep -c '\.datatype ' <<< "$out")" -eq 3 ]
out=$("$prefix/bin/drawdt" info "$TMP/elsewhere/saved.dr2d")
check "the installed drawdt loads DR2D" has "$out" "class:          dr2d.datatype"
finish
