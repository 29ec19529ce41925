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
# Many files through one worker, a bad one among them: the worker goes on after the bad
# file, every output is whole when the batch ends and each file is counted once.
mkdir many
for i in $(seq 40); do cp in/a.svg many/m$i.svg; done
cp in/bad.svg many/m20.svg
"$DRAWDT" convert many/*.svg --outdir many-out -j 1 -q 2> many.err
check "many: status 1 (was $?)" [ $? -eq 1 ]
check "many: the summary" has "$(cat many.err)" "converted 39 of 40 files, 1 failed"
check "many: 39 outputs, no temporary files" [ "$(ls many-out | tr '\n' ' ')" = "$(ls many | grep -vx m20.svg | sed 's/svg$/dr2d/' | tr '\n' ' ')" ]
whole=yes
for f in many-out/*; do
  "$DRAWDT" convert "many/$(basename "$f" .dr2d).svg" -o single.dr2d 2> /dev/null && cmp -s single.dr2d "$f" || whole=no
done
check "many: every output whole" [ $whole = yes ]
check "a batch of good files succeeds" "$DRAWDT" convert in/a.svg in/c.dr2d --outdir out2 -j 2 2> /dev/null
check "standard input is refused in a batch" bash -c "! '$DRAWDT' convert - --outdir out3 < in/a.svg 2> /dev/null"

# render --outdir, and convert --format png: one PNG per drawing.
"$DRAWDT" render in/a.svg in/c.dr2d --outdir png -j 2 --size 64x48 -q > /dev/null 2> quiet.err
check "render --outdir makes PNGs" is_png png/a.png && is_png png/c.png
check "-q prints nothing when all is well" [ ! -s quiet.err ]
"$DRAWDT" convert in/a.svg --outdir png2 --format png --size 64x48 2> /dev/null
check "convert --format png in a batch" cmp -s png/a.png png2/a.png
err=$("$DRAWDT" convert in/a.svg in/c.dr2d --outdir v -v 2>&1)
check "-v: a line per file with size and records ($err)" has "$err" "in/a.svg -> v/a.dr2d (320x240, "
check "-v: the records counted" grep -Eq "in/c.dr2d -> v/c.dr2d \(200x150, [0-9]+ records\)" <<< "$err"

# A drawing with nothing to draw still gives its output, with a warning.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="0" height="5"/></svg>' > in/empty.svg
err=$("$DRAWDT" convert in/empty.svg --outdir t 2>&1)
check "nothing to draw: status 0 (was $?)" [ $? -eq 0 ]
check "nothing to draw: the warning" has "$err" "drawdt: in/empty.svg: nothing to draw"
check "nothing to draw: the output is made" is_dr2d t/empty.dr2d

# A DR2D file cut short is drawn as far as it goes, with a warning, and fails (status 1,
# its output still made) unless --partial; info says so, and picks the damaged files out
# of many by its status; a batch counts it as failed unless --partial.
"$DRAWDT" convert "$SOURCE/examples/kite.svg" -o in/kite.dr2d
head -c 700 in/kite.dr2d > in/cut.dr2d
for command in "render in/cut.dr2d -o cut.png" "convert in/cut.dr2d -o cut.svg"; do
  for partial in "" --partial; do
    rm -f cut.png cut.svg
    err=$("$DRAWDT" $command $partial 2>&1)
    status=$?
    check "$command $partial: status $([ -n "$partial" ] && echo 0 || echo 1) (was $status)" [ $status -eq "$([ -n "$partial" ] && echo 0 || echo 1)" ]
    check "$command $partial: the warning ($err)" [ "$err" = "drawdt: in/cut.dr2d: cut short, drew what was there" ]
    check "$command $partial: the output is made" test -s cut.png -o -s cut.svg
  done
done
"$DRAWDT" info in/kite.dr2d in/cut.dr2d in/c.dr2d > info.out 2> info.err
check "info of many: status 1 for a file cut short (was $?)" [ $? -eq 1 ]
check "info of many: the damaged file named on stderr" [ "$(cat info.err)" = "drawdt: in/cut.dr2d: cut short, read what was there" ]
check "info of many: said in its description" [ "$(grep -c '^cut short: ' info.out)" -eq 1 ]
check "info of many: every file described" [ "$(grep -c '^file: ' info.out)" -eq 3 ]
check "info of whole files: status 0" "$DRAWDT" info in/kite.dr2d in/c.dr2d > /dev/null
check "info --partial: status 0" "$DRAWDT" info in/cut.dr2d --partial > /dev/null 2>&1
"$DRAWDT" records in/cut.dr2d > /dev/null 2>&1
check "records of a file cut short: status 1 (was $?)" [ $? -eq 1 ]
"$DRAWDT" convert in/kite.dr2d in/cut.dr2d --outdir cut-out -j 2 2> cut.err
check "batch with a file cut short: status 1 (was $?)" [ $? -eq 1 ]
check "batch: the warning" has "$(cat cut.err)" "drawdt: in/cut.dr2d: cut short, drew what was there"
check "batch: the summary" has "$(cat cut.err)" "converted 1 of 2 files, 1 failed (1 cut short, made as far as they go)"
check "batch: both outputs made" is_dr2d cut-out/cut.dr2d
check "batch: the whole file made" is_dr2d cut-out/kite.dr2d
"$DRAWDT" convert in/kite.dr2d in/cut.dr2d --outdir cut-out2 --partial 2> cut.err
check "batch --partial: status 0 (was $?)" [ $? -eq 0 ]
check "batch --partial: still warned" has "$(cat cut.err)" "cut short, drew what was there"
check "batch --partial: the summary" has "$(cat cut.err)" "converted 2 of 2 files"

# What a document holds that is not drawn is said once a file on stderr (-q silences it),
# and info shows it. The words come from svg.datatype (DDTA_NotDrawn); where it says
# nothing yet, the warning cannot be seen.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><image width="1" height="1"/><image width="1" height="1"/><rect width="5" height="5"/></svg>' > in/words.svg
notdrawn=$("$DRAWDT" info in/words.svg | sed -n 's/^not drawn: *//p')
if [ -z "$notdrawn" ]; then
  echo "svg.datatype does not say what it leaves out: the 'not drawn' warning is not tested"
else
  err=$("$DRAWDT" render in/words.svg -o words.png 2>&1)
  check "not drawn: once, in the tool's words ($err)" [ "$err" = "drawdt: in/words.svg: not drawn: $notdrawn" ]
  check "not drawn: -q silences it" [ -z "$("$DRAWDT" render in/words.svg -o words.png -q 2>&1)" ]
  err=$("$DRAWDT" render in/words.svg in/a.svg --outdir nd 2>&1)
  check "not drawn: once for the file in a batch ($err)" [ "$(grep -c 'in/words.svg: not drawn: ' <<< "$err")" -eq 1 ]
fi
# Shapes that a classic draw cuts short (more points than the platform's area fill takes)
# are said once a file; the default drawing draws them whole. The counts come from the
# walker (DDTA_DrawnCut); where it counts nothing yet, the warning cannot be seen.
awk 'BEGIN { printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
             for (s = 0; s < 2; s++) { printf "<path d=\"M0 0"; for (i = 0; i < 40000 + s; i++) printf " L%d %d", i % 100, (i * 7) % 100; printf "Z\"/>" }
             print "</svg>" }' > in/huge.svg
err=$("$DRAWDT" render --classic in/huge.svg -o huge.png 2>&1)
if ! has "$err" "drawn cut"; then
  echo "the walker does not count the shapes it cuts short: the 'drawn cut' warning is not tested"
else
  check "drawn cut: once, with the count and the largest ($err)" grep -Eqx 'drawdt: in/huge.svg: drawn cut: 2 shapes, the largest of 4000[0-9] points' <<< "$err"
fi
check "drawn cut: never in the default drawing" [ -z "$("$DRAWDT" render in/huge.svg -o huge.png 2>&1 | grep 'drawn cut')" ]

ulimit -c 0
# A worker that hangs, one that crashes: that file fails with a message, the others go on.
mkfifo in/hang.svg in/crash.svg
"$DRAWDT" convert in/hang.svg in/a.svg --outdir w1 --timeout 1 2> timeout.err
check "timeout: status 1 (was $?)" [ $? -eq 1 ]
check "timeout: the message" has "$(cat timeout.err)" "drawdt: in/hang.svg: took longer than 1 s (--timeout)"
check "timeout: the other file is made" is_dr2d w1/a.dr2d
check "timeout: the summary" has "$(cat timeout.err)" "converted 1 of 2 files, 1 failed"
"$DRAWDT" convert in/crash.svg in/a.svg --outdir w2 -j 1 2> crash.err &
batch=$!
for _ in $(seq 100); do worker=$(pgrep -P $batch) && break; sleep 0.05; done
kill -ABRT $worker  # as a failed assertion would end it (the sanitizers leave SIGABRT alone)
wait $batch
check "crash: status 1 (was $?)" [ $? -eq 1 ]
check "crash: the message" has "$(cat crash.err)" "drawdt: in/crash.svg: the worker crashed (Aborted)"
check "crash: the next file is made" is_dr2d w2/a.dr2d

# A worker that dies by a signal it cannot catch while it writes (here the limit on the
# size of a file): its temporary output goes with it.
(ulimit -f 1; exec "$DRAWDT" render in/a.svg in/c.dr2d --outdir w-big --size 2000x1500 -j 1 2> big.err)
check "a worker killed while writing: status 1 (was $?)" [ $? -eq 1 ]
check "a worker killed while writing: the message" has "$(cat big.err)" "in/a.svg: the worker crashed (File size limit exceeded)"
check "a worker killed while writing: no temporary output left ($(ls w-big | tr '\n' ' '))" [ -z "$(ls w-big)" ]

# Ctrl-C stops the workers and leaves no temporary files.
"$DRAWDT" convert in/hang.svg in/crash.svg in/a.svg --outdir w3 -j 2 2> /dev/null &
batch=$!
for _ in $(seq 100); do [ "$(pgrep -P $batch | wc -l)" -eq 2 ] && break; sleep 0.05; done
workers=$(pgrep -P $batch)
kill -INT $batch
wait $batch
check "Ctrl-C: status 130 (was $?)" [ $? -eq 130 ]
check "Ctrl-C: the workers are stopped" [ -z "$(ps -o pid= -p $(echo $workers | tr ' ' ,))" ]
check "Ctrl-C: no temporary files" [ -z "$(ls w3)" ]

# More workers than the table of an earlier version held: after Ctrl-C none goes on (each
# waits on a FIFO that nobody writes, as long as it lives).
mkdir hang
for i in $(seq 300); do mkfifo hang/h$i.svg; done
"$DRAWDT" convert hang/*.svg --outdir w-many -j 300 2> /dev/null &
batch=$!
for _ in $(seq 600); do [ "$(pgrep -P $batch | wc -l)" -ge 300 ] && break; sleep 0.05; done
workers=$(pgrep -P $batch | tr '\n' ,)
check "-j 300: 300 workers" [ "$(tr -cd , <<< "$workers" | wc -c)" -eq 300 ]
kill -INT $batch
wait $batch
check "-j 300, Ctrl-C: status 130 (was $?)" [ $? -eq 130 ]
survivors=$(ps -o pid= -p "${workers%,}" | wc -l)
check "-j 300, Ctrl-C: no worker survives ($survivors did)" [ "$survivors" -eq 0 ]
[ "$survivors" -eq 0 ] || kill -KILL $(tr , ' ' <<< "$workers") 2> /dev/null
check "-j 300, Ctrl-C: nothing made" [ -z "$(ls w-many)" ]

# A memory limit fails the file that passes it (not in a build with AddressSanitizer,
# which reserves more address space than any limit).
if grep -q 'DRAWDT_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt"; then
  echo "sanitizer build: the memory limit is not tested"
else
  awk 'BEGIN { print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">"
               for (i = 0; i < 60000; i++) printf "<rect x=\"%d\" y=\"%d\" width=\"5\" height=\"5\" fill=\"#%06x\"/>\n", i % 1000, i / 60, i * 97 % 16777216
               print "</svg>" }' > in/many.svg
  # (A drawing of many shapes and no text: under a tight limit fontconfig may not start,
  # and text is then said to be not drawn.)
  err=$("$DRAWDT" convert in/many.svg --outdir w4 --memory-limit 1 2>&1)
  check "memory limit: status 1 (was $?)" [ $? -eq 1 ]
  check "memory limit: the file fails ($err)" has "$err" "drawdt: in/many.svg: "
  check "memory limit: nothing written" [ -z "$(ls w4)" ]
  # Whatever point of the reading the limit cuts, a drawing is made whole or not at all:
  # never one cut short and reported as made.
  cut=none
  for limit in 12 16 24 32 48 64 96 128 512; do
    rm -rf w5
    if err=$("$DRAWDT" convert in/many.svg --outdir w5 --memory-limit $limit -q 2>&1); then
      # grep reads all of it: a palette of 60000 colours makes a long listing.
      "$DRAWDT" info w5/many.dr2d | grep '^colour records: 60000$' >/dev/null || cut="$cut $limit"
    else
      has "$err" "out of memory" || cut="$cut $limit: $err"
    fi
  done
  check "memory limit: whole or out of memory at every limit (not so at:$cut)" [ "$cut" = none ]
  # A classic picture is drawn in bands too: 12000x12000 (576 MB as one bitmap) in 512 MB.
  err=$("$DRAWDT" render --classic "$SOURCE/examples/kite.svg" --outdir w6 --size 12000x12000 --memory-limit 512 -q 2>&1)
  check "classic in bands: drawn within the limit ($err)" [ $? -eq 0 ]
  check "classic in bands: the picture" is_png w6/kite.png
fi
# A DR2D palette without room for every colour (256 in the classic save) saves the rest as
# their nearest: said once for the file, in a single run and in a batch; the default save
# keeps them all and says nothing.
awk 'BEGIN { print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"10\">"
             for (i = 0; i < 300; i++) printf "<rect x=\"%d\" width=\"1\" height=\"10\" fill=\"#%06x\"/>\n", i, i * 4099
             print "</svg>" }' > in/colours.svg
err=$("$DRAWDT" convert --classic in/colours.svg -o colours.dr2d 2>&1)
check "nearest colours: said ($err)" has "$err" "drawdt: in/colours.svg: 44 colours saved as their nearest palette colour"
err=$("$DRAWDT" convert --classic in/colours.svg --outdir w7 2>&1)
check "nearest colours: said in a batch ($err)" has "$err" "in/colours.svg: 44 colours saved as their nearest"
err=$("$DRAWDT" convert in/colours.svg -o colours.dr2d 2>&1)
check "nearest colours: none in the default save ($err)" [ -z "$(grep nearest <<< "$err")" ]
# What DR2D cannot hold (a gradient) is saved as the closest it can be and said once for the
# file, in a single run and in a batch, with status 0; -q silences it, and outputs that hold
# it as it is (SVG, PNG) or a drawing without it say nothing.
printf '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient><rect width="40" height="20" fill="url(#g)"/></svg>' > in/gradient.svg
err=$("$DRAWDT" convert in/gradient.svg -o gradient.dr2d 2>&1)
check "approximated: status 0 ($?)" [ $? -eq 0 ]
check "approximated: said once ($err)" [ "$(grep -c '^drawdt: in/gradient.svg: approximated: .*gradient' <<< "$err")" -eq 1 ]
check "approximated: nothing else said ($err)" [ "$(wc -l <<< "$err")" -eq 1 ]
err=$("$DRAWDT" convert in/gradient.svg --outdir w8 2>&1)
check "approximated: once for the file in a batch ($err)" [ "$(grep -c 'in/gradient.svg: approximated: ' <<< "$err")" -eq 1 ]
for quiet in "convert in/gradient.svg -o gradient.dr2d -q" "convert in/gradient.svg -o gradient.svg" \
             "render in/gradient.svg -o gradient.png" "convert in/a.svg -o plain.dr2d"; do
  err=$("$DRAWDT" $quiet 2>&1)
  check "approximated: not said by $quiet ($err)" [ -z "$(grep approximated <<< "$err")" ]
done
finish
