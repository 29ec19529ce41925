#!/usr/bin/env bash
# drawdt's command-line conventions: - for standard input and output, --help, --version,
# --debug, and errors as "drawdt: FILE: reason".
source "$(dirname "$0")/lib.sh" "$1"
cd "$TMP"

"$DRAWDT" render - -o - --size 64x48 < "$LIGHTHOUSE" > piped.png
check "render - -o - succeeds" [ $? -eq 0 ]
check "render - -o - writes a PNG on stdout" is_png piped.png
"$DRAWDT" render "$LIGHTHOUSE" -o file.png --size 64x48
check "the piped picture equals the one from the file" cmp -s piped.png file.png

"$DRAWDT" convert - -o - < "$LIGHTHOUSE" > piped.dr2d
check "convert - -o - writes DR2D on stdout" is_dr2d piped.dr2d
check "a drawing from stdin is named stdin" grep -q stdin piped.dr2d

out=$("$DRAWDT" render --help)
check "render --help" has "$out" "usage: drawdt render FILE -o OUT.png"
out=$("$DRAWDT" --help)
check "--help lists the commands" has "$out" "convert"
out=$("$DRAWDT" --version)
check "--version: the tool" has "$out" "drawdt 1.0.0"
for lib in drawing svg dr2d; do
  check "--version: $lib.datatype's id string" grep -Eq "^$lib\.datatype [0-9]+\.[0-9]+ \(.*\)$" <<< "$out"
done
err=$("$DRAWDT" records "$LIGHTHOUSE" --debug 2>&1 > /dev/null)
check "--debug shows the system debug output" has "$err" "[svg.dt] Method ID"

err=$("$DRAWDT" render missing.svg -o missing.png 2>&1)
check "a missing file: status 1" [ $? -eq 1 ]
check "a missing file: the reason" [ "$err" = "drawdt: missing.svg: no such file" ]
check "a missing file: no output" [ ! -e missing.png ]
# Recognised by content: an SVG root with a namespace prefix, after a long comment.
{
  echo '<?xml version="1.0"?>'
  printf '<!-- %s -->\n' "$(head -c 9000 /dev/zero | tr '\0' x)"
  echo '<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="100" height="50">'
  echo '<svg:rect width="50" height="20" fill="red"/></svg:svg>'
} > prefixed.svg
out=$("$DRAWDT" info prefixed.svg)
check "<svg:svg> after a long comment is an SVG document" has "$out" "class:          svg.datatype"
check "and its shapes are read" has "$out" "#ff0000"
# Line widths are listed; the classic drawing has none.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><path d="M1 1H9" stroke="red" stroke-width="3"/><path d="M1 5H9" stroke="red"/></svg>' > wide.svg
out=$("$DRAWDT" info wide.svg)
check "info: width records ($out)" has "$out" "width records:  2"
check "info: the widths" has "$out" "line widths:    3 1 "
check "info --classic: no width records" bash -c "! '$DRAWDT' info --classic wide.svg | grep -q width"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5" opacity="0.5"/><rect width="5" height="5"/></svg>' > clear.svg
check "info: opacity records" has "$("$DRAWDT" info clear.svg)" "opacity records: 2"
finish
