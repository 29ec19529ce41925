#!/usr/bin/env bash
# drawdt view in a real window under Xvfb: the window shows the drawing in its own
# proportions, laid out again after a resize; zoom, moving, the keys' help, a window no
# larger than the screen; S saves beside the file under a free name; the title shows the
# scale; several files, or the drawings beside one, paged through, those that cannot be
# opened skipped with a message; --help. Skipped (77) without Xvfb.
source "$(dirname "$0")/lib.sh" "$1"
command -v Xvfb > /dev/null || { echo "Xvfb not found: skipped"; exit 77; }
"$DRAWDT" view /nonexistent 2>&1 | grep -q "without the viewer" && { echo "drawdt has no viewer: skipped"; exit 77; }
cd "$TMP"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> display 2> /dev/null &
xvfb=$!
trap 'kill $xvfb 2> /dev/null; wait $xvfb 2> /dev/null; rm -rf "$TMP"' EXIT
for _ in $(seq 50); do [ -s display ] && break; sleep 0.1; done
export DISPLAY=:$(cat display)
# The software renderer reads back exactly what was drawn. SDL and the X libraries keep
# memory to the end, which is none of ours.
export SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0

cp "$LIGHTHOUSE" house.svg
out=$("$DRAWDT" view house.svg --size 320x240 --resize 400x300 --keys s --screenshot shot.png --exit-after-draw)
check "the viewer runs and closes (status $?)" [ $? -eq 0 ]
"$DRAWDT" render house.svg --size 400x300 -b white -o expected.png
check "the window after the resize shows the drawing at the new size" cmp -s shot.png expected.png
check "S saves beside the file" is_dr2d house.dr2d
check "the save is reported on stdout" [ "$out" = "saved house.dr2d" ]
# The saved header holds the box of the last layout: the window's 400 x 300 as IEEE floats.
check "the saved drawing has the resized box" grep -q "43c8000043960000" <(od -An -tx1 -v house.dr2d | tr -d ' \n')

# --classic: the platform's drawing, in the box one pixel smaller than the window.
mkdir classic && cp "$LIGHTHOUSE" classic/house.svg
"$DRAWDT" view classic/house.svg --classic --size 400x300 --keys s --screenshot classic/shot.png --exit-after-draw > /dev/null
"$DRAWDT" render classic/house.svg --classic --size 400x300 -o classic/expected.png
check "--classic: the window shows the classic drawing" cmp -s classic/shot.png classic/expected.png
check "--classic: the window differs from the default" [ "$(cksum < classic/shot.png)" != "$(cksum < shot.png)" ]
check "--classic: the saved box is 399 x 299" grep -q "43c7800043958000" <(od -An -tx1 -v classic/house.dr2d | tr -d ' \n')

before=$(cksum < house.dr2d)
out=$("$DRAWDT" view house.svg --size 200x150 --keys s --exit-after-draw)
check "a second save takes the next free name" [ "$out" = "saved house-1.dr2d" ]
check "the second save is a DR2D file" is_dr2d house-1.dr2d
check "an existing file is not overwritten" [ "$(cksum < house.dr2d)" = "$before" ]

# The drawing keeps its proportions, centred on white: a square window shows what
# render --pad -b white makes; so does a wide window after a resize.
# The view as the report's first line gives it (the second is the window's title).
view() { "$DRAWDT" view house.svg --size 400x400 --report --exit-after-draw "$@" | sed -n 1p; }
out=$(view --screenshot fit.png)
check "the fitted box in a square window ($out)" [ "$out" = "window 400x400 box 0 50 400 300 zoom 1 help off" ]
"$DRAWDT" render house.svg --size 400x400 --pad -b white -o fit-expected.png
check "a square window shows the drawing in its proportions" cmp -s fit.png fit-expected.png
view --resize 600x300 --screenshot wide.png > /dev/null
"$DRAWDT" render house.svg --size 600x300 --pad -b white -o wide-expected.png
check "a resized window lays the drawing out at the largest box that fits" cmp -s wide.png wide-expected.png

# Zoom by keys and wheel around the centre, 0 to fit again; moving by arrows and drags.
zoomed="window 400x400 box -50 12 500 375 zoom 1.25 help off"
check "+ zooms in" [ "$(view --keys +)" = "$zoomed" ]
check "the wheel zooms in" [ "$(view --keys '{WheelUp}')" = "$zoomed" ]
check "- zooms out" [ "$(view --keys -)" = "window 400x400 box 40 80 320 240 zoom 0.8 help off" ]
check "the wheel zooms out" [ "$(view --keys '{WheelDown}')" = "window 400x400 box 40 80 320 240 zoom 0.8 help off" ]
out=$(view --keys '++0' --screenshot fit-again.png)
check "0 fits again ($out)" [ "$out" = "window 400x400 box 0 50 400 300 zoom 1 help off" ]
check "0 shows the fitted picture again" cmp -s fit-again.png fit.png
check "the right arrow shows more of the right side" [ "$(view --keys '+{Right}')" = "window 400x400 box -90 12 500 375 zoom 1.25 help off" ]
check "the down arrow within the room there is" [ "$(view --keys '+{Down}')" = "window 400x400 box -50 0 500 375 zoom 1.25 help off" ]
check "dragging moves the drawing" [ "$(view --keys '+{Drag:-30,5}')" = "window 400x400 box -80 17 500 375 zoom 1.25 help off" ]

# H and F1 show the keys over the drawing, and take them away again.
out=$(view --keys h --screenshot help.png)
check "H shows the keys ($out)" [ "$out" = "window 400x400 box 0 50 400 300 zoom 1 help on" ]
check "the keys are drawn over the drawing" bash -c "! cmp -s help.png fit.png"
check "F1 shows the keys" [ "$(view --keys '{F1}')" = "window 400x400 box 0 50 400 300 zoom 1 help on" ]
view --keys hh --screenshot help-off.png > /dev/null
check "H again hides them" cmp -s help-off.png fit.png

# A drawing larger than the screen (800 x 600) opens in a window that fits, in proportion.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1000"><rect width="2000" height="1000" fill="#00f"/></svg>' > large.svg
out=$("$DRAWDT" view large.svg --report --exit-after-draw)
read -r _ size _ <<< "$out"
w=${size%x*} h=${size#*x}
check "the window is no larger than the screen ($out)" [ "$w" -le 800 ] && [ "$h" -le 600 ]
check "the window keeps the drawing's proportions ($out)" [ $((w - 2 * h)) -ge -2 ] && [ $((w - 2 * h)) -le 2 ]

# The title: the drawing's name and the scale of its own size (320 x 240) it is shown at.
mkdir alone && cp "$LIGHTHOUSE" alone/house.svg
title() { "$DRAWDT" view alone/house.svg --size 400x400 --report --exit-after-draw "$@" | sed -n 's/^title //p'; }
while read -r keys expected; do
  out=$(title --keys "$keys")
  check "the title after '$keys' is '$expected' ($out)" [ "$out" = "$expected" ]
done << 'EOF2'
0 house.svg - 125% - drawdt - H: keys
+ house.svg - 156% - drawdt - H: keys
-- house.svg - 80% - drawdt - H: keys
EOF2

# Paging: a single file brings the drawings beside it (by their names' endings, in the
# order of their names); several files are paged through as given. Each case: the files
# named, the keys, the title after them, the messages, the status.
mkdir pages
cp "$LIGHTHOUSE" pages/a.svg
"$DRAWDT" convert pages/a.svg -o pages/b.dr2d > /dev/null
cp pages/b.dr2d pages/e.IFF
echo "not a drawing" > pages/c.txt
echo "not a drawing" > pages/d.svg
cp pages/a.svg pages/.hidden.svg
page() { "$BUILD/drawdt-view" "$@" --size 400x400 --report --exit-after-draw; }
while IFS='|' read -r files keys expected messages status; do
  read -ra names <<< "$files"
  out=$(cd pages && page "${names[@]}" --keys "$keys" 2> ../messages | sed -n 's/^title //p')
  got=$?
  check "$files, keys '$keys': the title is '$expected' ($out)" [ "$out" = "$expected" ]
  check "$files, keys '$keys': the messages are '$messages' ($(cat messages))" [ "$(paste -sd ';' messages)" = "$messages" ]
  check "$files, keys '$keys': status $status ($got)" [ "$got" = "$status" ]
done << 'EOF2'
a.svg||a.svg (1/4) - 125% - drawdt - H: keys||0
a.svg|{PageDown}|b.dr2d (2/4) - 125% - drawdt - H: keys||0
b.dr2d|{PageUp}|a.svg (1/4) - 125% - drawdt - H: keys||0
a.svg|{PageUp}|a.svg (1/4) - 125% - drawdt - the first drawing||0
a.svg| |b.dr2d (2/4) - 125% - drawdt - H: keys||0
a.svg|{PageDown}{PageDown}+|e.IFF (4/4) - 156% - drawdt - skipped 1 file|drawdt: d.svg: unknown kind of file (neither SVG nor DR2D)|0
a.svg|{End}{Backspace}|b.dr2d (2/4) - 125% - drawdt - skipped 1 file|drawdt: d.svg: unknown kind of file (neither SVG nor DR2D)|0
e.IFF|{Home}|a.svg (1/4) - 125% - drawdt - H: keys||0
e.IFF|{PageDown}|e.IFF (4/4) - 125% - drawdt - the last drawing||0
b.dr2d a.svg|{PageDown}|a.svg (2/2) - 125% - drawdt - H: keys||0
missing.svg a.svg|{PageDown}|a.svg (2/2) - 125% - drawdt - the last drawing|drawdt: missing.svg: no such file|1
a.svg missing.svg b.dr2d|{PageDown}|b.dr2d (3/3) - 125% - drawdt - skipped 1 file|drawdt: missing.svg: no such file|1
EOF2
out=$(page pages/missing.svg pages/d.svg 2>&1)
check "no file that opens: status 1, before any window" [ $? -eq 1 ]
check "no file that opens: each is named ($out)" \
  [ "$out" = $'drawdt: pages/missing.svg: no such file\ndrawdt: pages/d.svg: unknown kind of file (neither SVG nor DR2D)' ]

# --help and -? print the options and the keys, without a window.
for help in --help '-?'; do
  out=$(DISPLAY= "$BUILD/drawdt-view" "$help")
  check "drawdt-view $help: status 0" [ $? -eq 0 ]
  check "drawdt-view $help: the usage" has "$out" "usage: drawdt-view FILE..."
  for key in "Page Down, Space" "Page Up, Backspace" "Home, End" "H or F1" "Q or Escape"; do
    check "drawdt-view $help: the key $key" has "$out" "$key"
  done
done
"$BUILD/drawdt-view" 2> /dev/null
check "no file: a usage error" [ $? -eq 2 ]
"$BUILD/drawdt-view" house.svg --bogus 2> /dev/null
check "an unknown option: a usage error" [ $? -eq 2 ]

err=$("$DRAWDT" view missing.svg 2>&1)
check "a missing file: status 1" [ $? -eq 1 ]
check "a missing file: the reason" [ "$err" = "drawdt: missing.svg: no such file" ]
finish
