#!/usr/bin/env bash
# The desktop loader as the desktop uses it: installed with cmake --install and registered
# with drawdt-desktop-setup, gdk-pixbuf-thumbnailer makes a thumbnail of a DR2D file, a
# GdkPixbuf program loads one at a given size (the pixels drawdt render draws), the MIME
# type is recognised by name and by content (a DR2D file named .iff too), damaged files give
# an error, never a crash; the set-up answers --help, writes the viewer's desktop entry and
# takes it all back with --uninstall.
source "$(dirname "$0")/../tools/lib.sh" "$1"
# gives_error STATUS OUTPUT TEXT: the program reported an error that says TEXT.
gives_error() { [ "$1" -eq 1 ] && has "$2" "error: " && has "$2" "$3"; }
CMAKE=${CMAKE:-cmake}
LOAD=$BUILD/pixbuf_load
prefix=$TMP/prefix
check "cmake --install" "$CMAKE" --install "$BUILD" --prefix "$prefix" > /dev/null
for f in lib/gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-dr2d.so share/mime/packages/drawdt-dr2d.xml \
         share/thumbnailers/drawdt-dr2d.thumbnailer bin/drawdt-desktop-setup; do
  check "installed $f" [ -f "$prefix/$f" ]
done
# A sanitizer build's loader needs the sanitizer runtime in the system's programs that load
# it (the loader query and the thumbnailer), which are built without it.
preload=()
if [ -n "${DRAWDT_SANITIZE:-}" ]; then
  preload=(env "LD_PRELOAD=$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
           ASAN_OPTIONS=detect_leaks=0)
fi
# The user's own MIME types, applications and settings stay out of the test.
export XDG_DATA_HOME=$TMP/data-home XDG_CONFIG_HOME=$TMP/config-home
cache=$prefix/lib/gdk-pixbuf-2.0/2.10.0/loaders.cache
for help in --help '-?' -h; do
  out=$("$prefix/bin/drawdt-desktop-setup" "$help")
  check "drawdt-desktop-setup $help: status 0 (status $?)" [ $? -eq 0 ]
  check "drawdt-desktop-setup $help prints the help" has "$out" "usage: drawdt-desktop-setup [--system] [--uninstall]"
  check "drawdt-desktop-setup $help registers nothing" [ ! -e "$cache" ] && [ ! -e "$prefix/share/mime/mime.cache" ]
done
out=$("$prefix/bin/drawdt-desktop-setup" --sytem 2>&1)
check "an unknown option is a usage error (status $?)" [ $? -eq 2 ]
check "an unknown option is named ($out)" has "$out" "unknown option '--sytem'"
check "an unknown option registers nothing" [ ! -e "$cache" ]
# A MIME type of another program installed in the same prefix, which --uninstall keeps.
cat > "$prefix/share/mime/packages/other.xml" << 'EOF2'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-drawdt-test-other"><glob pattern="*.drawdt-other"/></mime-type>
</mime-info>
EOF2
settings=$("${preload[@]}" "$prefix/bin/drawdt-desktop-setup")
status=$?
check "drawdt-desktop-setup runs (status $status)" [ $status -eq 0 ]
[ $status -eq 0 ] || { finish; exit; }
eval "export $(grep '^GDK_PIXBUF_MODULE_FILE=' <<< "$settings")"
eval "export $(grep '^XDG_DATA_DIRS=' <<< "$settings")"
check "the loader cache names the installed loader" grep -q "$prefix/.*libpixbufloader-dr2d.so" "$GDK_PIXBUF_MODULE_FILE"
for system_loader in "$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)"/*.so; do
  check "the loader cache keeps $(basename "$system_loader")" grep -q "$system_loader" "$GDK_PIXBUF_MODULE_FILE"
done

"$DRAWDT" convert "$LIGHTHOUSE" -o "$TMP/lighthouse.dr2d" > /dev/null
check "a DR2D file to show" is_dr2d "$TMP/lighthouse.dr2d"

"${preload[@]}" gdk-pixbuf-thumbnailer -s 128 "file://$TMP/lighthouse.dr2d" "$TMP/thumb.png"
check "gdk-pixbuf-thumbnailer makes a thumbnail (status $?)" is_png "$TMP/thumb.png"
out=$("$LOAD" "$TMP/thumb.png")
check "the thumbnail is 128 wide, in the drawing's proportions ($out)" [ "$out" = "128 96" ]
check "the thumbnail entry runs the thumbnailer for DR2D" \
  grep -qx 'MimeType=image/x-dr2d;' "$prefix/share/thumbnailers/drawdt-dr2d.thumbnailer"

out=$("$LOAD" "$TMP/lighthouse.dr2d" 300 200 -o "$TMP/loaded.png")
check "a GdkPixbuf program loads DR2D at the size it asks for ($out)" [ "$out" = "300 200" ]
# The loader draws as drawdt render does by default: as the document means it, with smooth
# edges, on a transparent ground (here covered); and so for a drawing that leaves most of
# its picture uncovered, small and in a picture tall enough to be drawn in two bands.
"$DRAWDT" render "$TMP/lighthouse.dr2d" --size 300x200 -o "$TMP/rendered.png"
check "it gets the pixels drawdt render draws" "$LOAD" --same "$TMP/loaded.png" "$TMP/rendered.png"
printf '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><circle cx="20" cy="15" r="10" fill="#c03" fill-opacity="0.5" stroke="navy"/></svg>' > "$TMP/spot.svg"
"$DRAWDT" convert "$TMP/spot.svg" -o "$TMP/spot.dr2d" > /dev/null
for size in "40 30" "1100 4000"; do
  out=$("$LOAD" "$TMP/spot.dr2d" $size -o "$TMP/spot-loaded.png")
  "$DRAWDT" render "$TMP/spot.dr2d" --size "${size/ /x}" -o "$TMP/spot-rendered.png"
  check "a transparent picture at $size: drawdt render's pixels and opacity ($out)" \
    "$LOAD" --same "$TMP/spot-loaded.png" "$TMP/spot-rendered.png"
done
out=$("$LOAD" "$TMP/lighthouse.dr2d")
check "without a size it is the nominal size ($out)" [ "$out" = "320 240" ]

cp "$TMP/lighthouse.dr2d" "$TMP/no-name"
: > "$TMP/empty.dr2d"
check "DR2D is known by its content" [ "$("$LOAD" --type "$TMP/no-name")" = image/x-dr2d ]
check "and by its name" [ "$("$LOAD" --type "$TMP/empty.dr2d")" = image/x-dr2d ]

# A name ending in .iff is ILBM's as well as DR2D's: the content decides. Each case: the
# file's name, its first bytes, the type a desktop gives it.
mkdir "$TMP/types"
iff() { printf 'FORM\0\0\0\014%s' "$1"; printf 'XXXX\0\0\0\0'; }
while read -r name content type; do
  case $content in
    dr2d) cp "$TMP/lighthouse.dr2d" "$TMP/types/$name" ;;
    *) iff "${content//_/ }" > "$TMP/types/$name" ;;
  esac
  got=$("$LOAD" --type "$TMP/types/$name")
  check "$name holding $content is $type ($got)" [ "$got" = "$type" ]
  # gio, as file managers see a file: the same answer from the installed MIME database.
  if command -v gio > /dev/null; then
    got=$(gio info -a standard::content-type "$TMP/types/$name" | sed -n 's/.*standard::content-type: //p')
    check "gio: $name holding $content is $type ($got)" [ "$got" = "$type" ]
  fi
done << 'EOF2'
drawing.iff dr2d image/x-dr2d
DRAWING.IFF dr2d image/x-dr2d
drawing.dr2d dr2d image/x-dr2d
drawing dr2d image/x-dr2d
picture.iff ILBM image/x-ilbm
picture.lbm ILBM image/x-ilbm
picture.ilbm PBM_ image/x-ilbm
other.drawdt-other ILBM application/x-drawdt-test-other
EOF2
command -v gio > /dev/null || echo "gio not found (package libglib2.0-bin): the checks through gio are skipped"
"${preload[@]}" gdk-pixbuf-thumbnailer -s 64 "file://$TMP/types/drawing.iff" "$TMP/thumb-iff.png"
check "a thumbnail of a DR2D file named .iff (status $?)" is_png "$TMP/thumb-iff.png"

# The viewer's desktop entry: written with the viewer's full path, offered for DR2D and SVG.
entry=$prefix/share/applications/drawdt-view.desktop
check "the set-up writes the viewer's desktop entry" [ -f "$entry" ]
check "the entry runs the viewer of the prefix with the files" grep -qx "Exec=\"$prefix/bin/drawdt-view\" %F" "$entry"
check "the entry is for DR2D and SVG" grep -qx 'MimeType=image/x-dr2d;image/svg+xml;' "$entry"
if command -v desktop-file-validate > /dev/null; then
  check "the entry is valid" desktop-file-validate "$entry"
fi
for type in image/x-dr2d image/svg+xml; do
  check "the desktop offers the viewer for $type" grep -qx drawdt-view.desktop <("$LOAD" --apps "$type")
done

# Damaged files: cut short anywhere is an error; bytes overwritten give a picture of what
# could be read, or an error.
size=$(stat -c %s "$TMP/lighthouse.dr2d")
for cut in 12 16 30 $((size / 3)) $((size / 2)) $((size - 5)); do
  head -c "$cut" "$TMP/lighthouse.dr2d" > "$TMP/cut.dr2d"
  out=$("$LOAD" "$TMP/cut.dr2d" 2>&1)
  status=$?
  check "cut at $cut bytes is an error, not a crash (status $status: $out)" \
    gives_error "$status" "$out" "cut short"
done
for seed in 1 2 3 4 5 6 7 8; do
  cp "$TMP/lighthouse.dr2d" "$TMP/bad.dr2d"
  # Eight bytes of garbage at a place chosen by the seed, past the FORM header.
  offset=$((12 + (seed * 7919) % (size - 20)))
  printf '\377\177\000\200\377\377\001\376' | dd of="$TMP/bad.dr2d" bs=1 seek="$offset" conv=notrunc status=none
  "$LOAD" "$TMP/bad.dr2d" 64 64 > /dev/null 2>&1
  status=$?
  check "garbage at byte $offset: a picture or an error, no crash (status $status)" [ $status -le 1 ]
done
out=$("$LOAD" "$TMP/empty.dr2d" 2>&1)
check "an empty .dr2d file is an error ($out)" gives_error $? "$out" ""

# --uninstall takes back what the set-up made and leaves the rest of the prefix as it was.
out=$("${preload[@]}" "$prefix/bin/drawdt-desktop-setup" --uninstall)
check "--uninstall runs (status $?: $out)" [ $? -eq 0 ]
check "--uninstall removes the loader cache" [ ! -e "$GDK_PIXBUF_MODULE_FILE" ]
check "--uninstall removes the desktop entry" [ ! -e "$entry" ]
check "--uninstall leaves the installed files" [ -f "$prefix/share/mime/packages/drawdt-dr2d.xml" ] && [ -f "$prefix/share/drawdt/drawdt-view.desktop" ]
got=$("$LOAD" --type "$TMP/types/drawing.dr2d")
check "after --uninstall a .dr2d file is not DR2D ($got)" [ "$got" != image/x-dr2d ]
got=$("$LOAD" --type "$TMP/types/other.drawdt-other")
check "--uninstall keeps the prefix's other MIME types ($got)" [ "$got" = application/x-drawdt-test-other ]
check "the desktop no longer offers the viewer" bash -c "! '$LOAD' --apps image/svg+xml | grep -q drawdt-view.desktop"
rm "$prefix/share/mime/packages/other.xml"
"${preload[@]}" "$prefix/bin/drawdt-desktop-setup" > /dev/null && "$prefix/bin/drawdt-desktop-setup" --uninstall > /dev/null
left=$(cd "$prefix/share/mime" && find . -mindepth 1 ! -path './packages*')
check "with no other MIME types, --uninstall leaves no database ($left)" [ -z "$left" ]
finish
