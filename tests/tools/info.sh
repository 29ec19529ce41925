#!/usr/bin/env bash
# drawdt info --json: one JSON array, an object a file, that a JSON parser takes whatever
# the file names hold (quotes, backslashes, control characters, bytes that are not UTF-8),
# with the numbers the text form gives; a file that cannot be read has an error and makes
# the status 1, as in the text form.
source "$(dirname "$0")/lib.sh" "$1"
command -v python3 > /dev/null || { echo "no python3: skipped"; exit 77; }
cd "$TMP"
cat > plain.svg << 'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20.5">
<circle cx="10" cy="10" r="8" fill="#ff0000"/>
<rect x="22" y="2" width="16" height="16" fill="#0000ff" fill-opacity="0.5" stroke="#00ff00" stroke-width="2.5"/>
<image width="1" height="1"/></svg>
SVG
odd=$(printf 'a "quoted" \\ \001\377 name.svg')
cp plain.svg "$odd"
$DRAWDT info plain.svg > text.txt 2> /dev/null
$DRAWDT info --json plain.svg "$odd" missing.svg > info.json 2> info.err
status=$?
check "a missing file makes the status 1 ($status)" [ $status -eq 1 ]
check "the missing file is named on stderr" grep -q 'missing.svg' info.err
python3 - "$odd" << 'PYTHON' > checks.txt
import json, sys
odd = sys.argv[1].encode("utf-8", "surrogateescape")
try:
    info = json.load(open("info.json", encoding="utf-8"))
except ValueError as e:
    print(f"the output is JSON: {e}")
    sys.exit()
print("the output is JSON: ok")
def expect(what, got, want):
    print(f"{what}: " + ("ok" if got == want else f"{got!r}, not {want!r}"))
expect("an object for each file", [d["file"] for d in info][0::2], ["plain.svg", "missing.svg"])
plain, named, missing = info
expect("size", plain["size"], {"width": 40, "height": 20})
expect("bounds", plain["bounds"], {"left": 0, "top": 0, "right": 40, "bottom": 20.5})
# Colours and widths as the text form lists them.
text = open("text.txt").read().splitlines()
colours = [l.strip() for l in text if l.startswith("  #")]
widths = [float(w) for l in text if l.startswith("line widths:") for w in l.split("(")[0].split()[2:]]
expect("colours as in the text form", plain["colours"], colours)
expect("the drawing's colours among them", set(colours) >= {"#ff0000", "#0000ff", "#00ff00"}, True)
expect("line widths as in the text form", plain["line_widths"], widths)
expect("the outline's width among them", 2.5 in widths, True)
expect("counts", {k: plain["counts"][k] > 0 for k in plain["counts"]},
       {"colour_records": True, "path_steps": True, "width_records": True, "opacity_records": True})
expect("not drawn", plain["not_drawn"], ["1 image"])
expect("cut short", plain["cut_short"], False)
expect("class", plain["class"], "svg.datatype")
# The odd name: every character that is one kept, the byte that is not UTF-8 replaced.
want = odd.decode("utf-8", "replace")
expect("an odd name escaped", named["file"], want)
expect("an odd file described as the plain one", named["counts"], plain["counts"])
expect("an error instead", sorted(missing), ["error", "file"])
PYTHON
while IFS= read -r line; do check "$line" [ "${line##*: }" = ok ]; done < checks.txt
check "every check of the JSON ran" [ "$(grep -c . checks.txt)" -eq 15 ]

# A DR2D file cut short: "cut_short": true, status 1 unless --partial.
$DRAWDT convert plain.svg -o whole.dr2d 2> /dev/null
head -c 200 whole.dr2d > cut.dr2d
$DRAWDT info --json cut.dr2d > cut.json 2> /dev/null
check "a file cut short: status 1" [ $? -eq 1 ]
check "a file cut short says so" python3 -c 'import json,sys; sys.exit(not json.load(open("cut.json"))[0]["cut_short"])'
$DRAWDT info --json --partial cut.dr2d > /dev/null 2>&1
check "a file cut short with --partial: status 0" [ $? -eq 0 ]
check "the text form stays" grep -q '^nominal size:   40 x 20$' text.txt

# A file of a megabyte or more, read into the heap's reserve of huge pages: every shape
# counted, and the same whatever the C library's tunables say of huge pages.
python3 -c '
print("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">")
for i in range(20000): print(f"<rect x=\"{i % 90}\" y=\"{i % 97}\" width=\"3\" height=\"2\" fill=\"#{i % 4096:03x}\"/>")
print("</svg>")' > large.svg
check "the large file is past a megabyte" [ "$(stat -c %s large.svg)" -ge 1048576 ]
timeout 60 $DRAWDT info large.svg > large.txt 2>&1
check "a large file: status 0 ($?)" [ $? -eq 0 ]
check "the large file's shapes counted" grep -q '^colour records: 20000$' large.txt
GLIBC_TUNABLES=glibc.malloc.hugetlb=1 timeout 60 $DRAWDT info large.svg > large-asked.txt 2>&1
check "the C library's own huge pages: the same" cmp -s large.txt large-asked.txt
finish
