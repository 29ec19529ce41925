#!/usr/bin/env bash
# drawdt and text: info counts the text elements and glyphs of an SVG document.
source "$(dirname "$0")/lib.sh" "$1"

cat > "$TMP/words.svg" <<'SVG'
<svg xmlns='http://www.w3.org/2000/svg' width='200' height='80'>
<text x='10' y='30' font-family='DejaVu Sans'>Two <tspan fill='red'>words</tspan></text>
<g><text x='10' y='60'>ab</text></g>
<text x='10' y='70'>   </text>
</svg>
SVG
out=$("$DRAWDT" info "$TMP/words.svg")
check "info counts the text elements laid out and their glyphs" has "$out" "text:           2 elements, 11 glyphs"
out=$("$DRAWDT" info "$SOURCE/examples/kite.svg")
check "a drawing without text has no text line" eval '! has "$out" "text:"'
finish
