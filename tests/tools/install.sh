#!/usr/bin/env bash
# cmake --install into a temporary prefix: everything in its place, the headers under
# include/drawdt/. The install is then moved (copied elsewhere, the original removed), and
# against the copy: the README's two example programs, taken from the README's own text,
# build through pkg-config and run from anywhere, finding the class libraries of their
# install by themselves; the installed drawdt and the Python module work too. Without its
# class libraries, the C API says where it looked.
source "$(dirname "$0")/lib.sh" "$1"
CMAKE=${CMAKE:-cmake}
prefix=$TMP/prefix
check "cmake --install" "$CMAKE" --install "$BUILD" --prefix "$prefix" > /dev/null
for f in bin/drawdt lib/datatypes/drawing.datatype lib/datatypes/svg.datatype lib/datatypes/dr2d.datatype \
         lib/libdrawdt.so lib/libamigahost.a lib/pkgconfig/drawdt.pc lib/pkgconfig/drawdt-host.pc \
         include/drawdt/drawdt.h include/drawdt/datatypes/drawingclass.h include/drawdt/host/host.h \
         include/drawdt/interfaces/exec.h lib/python3/dist-packages/drawdt/__init__.py \
         share/doc/drawdt/example.c share/doc/drawdt/example.cpp share/man/man1/drawdt.1 \
         share/man/man1/drawdt-view.1 share/bash-completion/completions/drawdt share/zsh/site-functions/_drawdt; do
  check "installed $f" [ -f "$prefix/$f" ]
done
check "nothing but drawdt/ in include/" [ "$(ls "$prefix/include")" = drawdt ]
check "no pkg-config file in lib/ itself" [ -z "$(ls "$prefix"/lib/*.pc 2> /dev/null)" ]

# The examples, exactly as the README shows them: its first C block and its first C++ block.
awk '/^```c$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$SOURCE/README.md" > "$TMP/example.c"
awk '/^```cpp$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$SOURCE/README.md" > "$TMP/example.cpp"
check "the README has a C example" [ -s "$TMP/example.c" ]
check "the README has a C++ example" [ -s "$TMP/example.cpp" ]
check "the installed C example is the README's" cmp -s "$TMP/example.c" "$prefix/share/doc/drawdt/example.c"
check "the installed C++ example is the README's" cmp -s "$TMP/example.cpp" "$prefix/share/doc/drawdt/example.cpp"
code_lines=$(grep -cvE '^\s*($|//|#include)' "$TMP/example.c")
check "the C example is about ten lines of code ($code_lines)" [ "$code_lines" -le 14 ]

# Moved: copied elsewhere, the original removed.
moved=$TMP/moved/usr
mkdir -p "$TMP/moved"
check "copy the install" cp -a "$prefix" "$moved"
rm -rf "$prefix"
export PKG_CONFIG_PATH=$moved/lib/pkgconfig
mkdir "$TMP/elsewhere"
check "the C example builds against the moved install, without warnings" \
  cc -std=c11 -Wall -Wextra -Werror -o "$TMP/elsewhere/example-c" "$TMP/example.c" $(pkg-config --cflags --libs drawdt)
check "the C++ example builds against the moved install, without warnings" \
  g++ -std=c++20 -Wall -Wextra -Werror -o "$TMP/elsewhere/example" "$TMP/example.cpp" $(pkg-config --cflags --libs drawdt-host)
for program in example-c example; do
  out=$(cd "$TMP/elsewhere" && "./$program" "$LIGHTHOUSE" "$program.dr2d")
  check "$program runs outside the install (status $?)" [ $? -eq 0 ]
  check "$program drew the drawing ($out)" has "$out" "at 320x240"
  check "$program saved DR2D" is_dr2d "$TMP/elsewhere/$program.dr2d"
  # DRHD of a drawing laid out into the whole 320 x 240: the floats 320.0 and 240.0.
  check "$program: the saved header holds the picture's box" \
    grep -q "43a0000043700000" <(od -An -tx1 -v "$TMP/elsewhere/$program.dr2d" | tr -d ' \n')
  err=$(cd "$TMP/elsewhere" && "./$program" missing.svg x.dr2d 2>&1)
  check "$program reports a missing file ($err)" [ $? -eq 1 ] && has "$err" "missing.svg"
done

out=$("$moved/bin/drawdt" --version)
check "the moved drawdt reports its libraries (status $?)" [ "$(grep -c '\.datatype ' <<< "$out")" -eq 3 ]
out=$("$moved/bin/drawdt" info "$TMP/elsewhere/example-c.dr2d")
check "the moved drawdt loads DR2D" has "$out" "class:          dr2d.datatype"

if command -v python3 > /dev/null; then
  # A sanitized libdrawdt (a sanitizer build) needs its runtime loaded first into Python.
  preload=$(ldd "$moved/lib/libdrawdt.so" | awk '/libasan/ { print $3 }')
  out=$(cd "$TMP/elsewhere" && LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 \
        PYTHONPATH=$moved/lib/python3/dist-packages python3 -c '
import drawdt, sys
d = drawdt.open(sys.argv[1])
data = d.render(width=64)
d.save("from-python.dr2d")
print(len(data), d.pixel_size)' "$LIGHTHOUSE")
  check "the moved Python module draws and saves ($out)" has "$out" "12288 (320, 240)"
  check "the Python module saved DR2D" is_dr2d "$TMP/elsewhere/from-python.dr2d"
fi

# Without its class libraries, the C API names the folder it looked in.
rm -rf "$moved/lib/datatypes"
err=$(cd "$TMP/elsewhere" && ./example-c "$LIGHTHOUSE" x.dr2d 2>&1)
check "without class libraries the example fails ($err)" [ $? -eq 1 ]
check "the message names where it looked ($err)" has "$err" "$moved/lib/datatypes"
finish
