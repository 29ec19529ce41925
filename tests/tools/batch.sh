#!/usr/bin/env bash
# drawdt convert FILE... --outdir DIR: every good file converted whatever fails between
# them, output names from input names, a summary and a failing status.
source "$(dirname "$0")/lib.sh" "$1"
cd "$TMP"
mkdir in other
cp "$LIGHTHOUSE" in/a.svg
printf 'neither SVG nor IFF\n' > in/bad.svg
"$DRAWDT" convert "$LIGHTHOUSE" -o in/c.dr2d --size 200x150
cp "$SOURCE/examples/lighthouse.svg" other/a.svg   # the same output name as in/a.svg
tiger=${DRAWDT_TESTDATA:-}/data/tiger.svg
inputs=(in/a.svg in/bad.svg in/c.dr2d other/a.svg)
[ -f "$tiger" ] && inputs+=("$tiger")

"$DRAWDT" convert "${inputs[@]}" --outdir out -j 2 > stdout 2> stderr
status=$?
err=$(cat stderr)
check "exit status 1 when a file fails (was $status)" [ "$status" -eq 1 ]
check "a.svg converted to out/a.dr2d" is_dr2d out/a.dr2d
check "c.dr2d converted to out/c.dr2d" is_dr2d out/c.dr2d
check "the bad file leaves no output" [ ! -e out/bad.dr2d ]
check "no temporary files left" [ -z "$(ls out | grep -v '\.dr2d$')" ]
check "the bad file's reason" has "$err" "drawdt: in/bad.svg: unknown kind of file"
check "a second a.svg does not replace the first" has "$err" "other/a.svg: out/a.dr2d is already the output of in/a.svg"
check "one line per converted file" has "$err" "in/a.svg -> out/a.dr2d"
if [ -f "$tiger" ]; then
  check "tiger converted" is_dr2d out/tiger.dr2d
  check "summary" has "$err" "converted 3 of 5 files, 2 failed"
else
  check "summary" has "$err" "converted 2 of 4 files, 2 failed"
fi
# Conversions running side by side give what one conversion alone gives.
"$DRAWDT" convert in/a.svg -o single.dr2d
check "batch output equals a single conversion" cmp -s single.dr2d out/a.dr2d
check "a batch of good files succeeds" "$DRAWDT" convert in/a.svg in/c.dr2d --outdir out2 -j 2 2> /dev/null
check "standard input is refused in a batch" bash -c "! '$DRAWDT' convert - --outdir out3 < in/a.svg 2> /dev/null"
finish
