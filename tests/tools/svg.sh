#!/usr/bin/env bash
# drawdt writes SVG: one file or a batch, from SVG and from DR2D; the documents read back
# as the same drawings; and rsvg-convert draws each as drawdt draws the drawing, in the
# faithful and in the classic mode (a shape with a hole tells them apart).
source "$(dirname "$0")/lib.sh" "$1"
LOAD=$BUILD/pixbuf_load
if ! command -v rsvg-convert > /dev/null || [ ! -x "$LOAD" ]; then
  echo "rsvg-convert or the GdkPixbuf test program is missing"
  exit 77
fi
is_svg() { head -c 200 "$1" | grep -q '<svg xmlns="http://www.w3.org/2000/svg"'; }

cat > "$TMP/frame.svg" <<'SVG'
<svg xmlns='http://www.w3.org/2000/svg' width='200' height='160'>
<path d='M20 20 L180 20 L180 140 L20 140 Z M60 50 L140 50 L140 110 L60 110 Z' fill='#c03020' fill-rule='evenodd' stroke='#000000'/>
<path d='M10 150 C60 100 140 190 190 150' fill='none' stroke='#2040c0' stroke-width='4'/>
</svg>
SVG
"$DRAWDT" convert "$SOURCE/examples/kite.svg" -o "$TMP/kite.dr2d" > /dev/null

modes=("" --classic)
for input in "$LIGHTHOUSE" "$TMP/frame.svg" "$TMP/kite.dr2d"; do
  name=$(basename "$input")
  for mode in "${modes[@]}"; do
    svg=$TMP/written-${name%.*}$mode.svg
    "$DRAWDT" convert $mode "$input" -o "$svg" > /dev/null
    check "$name$mode: convert -o .svg writes an SVG document" is_svg "$svg"
    # The path steps come back as they were (text has none; colours are checked by the
    # class tests, which compare every record exactly).
    [ -z "$mode" ] && check "$name: the SVG reads back with the same path steps" \
      diff <("$DRAWDT" records "$input" | grep -v '^attr') <("$DRAWDT" records "$svg" | grep -v '^attr')
    read -r w h < <("$DRAWDT" info "$input" | awk '/nominal size/ {print $3, $5}')
    "$DRAWDT" render $mode "$input" --size "${w}x$h" -b white -o "$TMP/drawdt.png" > /dev/null
    rsvg-convert -b white -w "$w" -h "$h" "$svg" -o "$TMP/rsvg.png"
    # Only edges differ: smoothed a little otherwise than rsvg does, or (classic) not at
    # all, with hairlines on pixel corners that rsvg spreads over two pixels. A lost hole
    # or a wrong colour would cost far more than this.
    allowed=2
    [ -n "$mode" ] && allowed=6
    check "$name$mode: rsvg-convert draws the SVG as drawdt draws the drawing" \
      "$LOAD" --near "$TMP/rsvg.png" "$TMP/drawdt.png" $allowed
  done
done

# The hole is there in the faithful drawing only: compared across modes, the pictures differ.
rsvg-convert -b white -w 200 -h 160 "$TMP/written-frame.svg" -o "$TMP/a.png"
rsvg-convert -b white -w 200 -h 160 "$TMP/written-frame--classic.svg" -o "$TMP/b.png"
check "the classic SVG fills the hole the faithful one keeps" bash -c "! '$LOAD' --near '$TMP/a.png' '$TMP/b.png' 10 > /dev/null"

mkdir "$TMP/out"
"$DRAWDT" convert "$LIGHTHOUSE" "$TMP/kite.dr2d" --outdir "$TMP/out" --format svg > /dev/null
check "a batch with --format svg writes SVG documents" is_svg "$TMP/out/lighthouse.svg"
check "of every input" is_svg "$TMP/out/kite.svg"

# SVG output is scalable: drawings of size 0, under one unit and over 32767 units are
# written all the same, at their exact size, and read back with the same path steps.
for size in "0 0" "0.5 0.25" "40000.5 30000"; do
  read -r w h <<< "$size"
  printf "<svg xmlns='http://www.w3.org/2000/svg' width='%s' height='%s'><path d='M0 0 L%s %s L0.125 %s Z'/></svg>" \
    "$w" "$h" "$w" "$h" "$h" > "$TMP/sized.svg"
  check "a drawing of size $w x $h is written as SVG" "$DRAWDT" convert "$TMP/sized.svg" -o "$TMP/sized-out.svg"
  check "at its exact size $w x $h" grep -q "width=\"$w\" height=\"$h\"" "$TMP/sized-out.svg"
  check "and reads back with the same path steps ($w x $h)" \
    diff <("$DRAWDT" records "$TMP/sized.svg" | grep -v '^attr') <("$DRAWDT" records "$TMP/sized-out.svg" | grep -v '^attr')
done
finish
