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
check "text that is drawn is not listed as not drawn" eval '! has "$out" "not drawn"'

# Saved as DR2D, the text is outlines: drawn the same where no font is to be had.
"$DRAWDT" convert "$TMP/words.svg" -o "$TMP/words.dr2d" > /dev/null
"$DRAWDT" render "$TMP/words.dr2d" -o "$TMP/with-fonts.png" > /dev/null
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' > "$TMP/no-fonts.conf"
FONTCONFIG_FILE=$TMP/no-fonts.conf "$DRAWDT" render "$TMP/words.dr2d" -o "$TMP/without-fonts.png" > /dev/null
check "a DR2D saved from text draws the same with no font at hand" cmp -s "$TMP/with-fonts.png" "$TMP/without-fonts.png"
check "the drawing has the text in it" eval '[ "$("$DRAWDT" info "$TMP/words.dr2d" | awk "/path steps/ {print \$3}")" -gt 100 ]'
# And the SVG itself, with no font, says its text is not drawn.
out=$(FONTCONFIG_FILE=$TMP/no-fonts.conf "$DRAWDT" info "$TMP/words.svg" 2>&1)
check "with no font the text is listed as not drawn" has "$out" "not drawn"

out=$("$DRAWDT" info "$SOURCE/examples/kite.svg")
check "a drawing without text has no text line" eval '! has "$out" "text:"'
finish
