#!/usr/bin/env bash
# Nothing lost, nothing overwritten: write failures, closed standard streams, special
# files as inputs and outputs, symlinks and modes, interruptions, and the names shown.
source "$(dirname "$0")/lib.sh" "$1"
cd "$TMP"
KITE=$SOURCE/examples/kite.svg
export TMPDIR=$TMP/tmp
mkdir "$TMPDIR"

# A full filesystem: the write fails with the reason, the existing output stays.
if [ "$(id -u)" -eq 0 ] && mkdir full && mount -t tmpfs -o size=64k tmpfs full 2> /dev/null; then
  trap 'umount "$TMP/full" 2> /dev/null; rm -rf "$TMP"' EXIT
  # onto_full NAME: a small file of that name made first, then the filesystem filled and
  # a larger one written over it.
  onto_full() {
    rm -f full/filler
    "$DRAWDT" convert "$KITE" -o "full/$1" --size 40x30
    local before
    before=$(cksum < "full/$1")
    head -c 1M /dev/zero > full/filler 2> /dev/null
    err=$("$DRAWDT" convert "$KITE" -o "full/$1" --size 400x300 2>&1)
    check "full disk, $1: status 1 (was $?)" [ $? -eq 1 ]
    check "full disk, $1: the reason ($err)" [ "$err" = "drawdt: full/$1: disk is full" ]
    check "full disk, $1: the existing output untouched" [ "$(cksum < "full/$1")" = "$before" ]
  }
  onto_full keep.png
  onto_full keep.dr2d
  err=$("$DRAWDT" convert "$KITE" "$LIGHTHOUSE" --outdir full 2>&1)
  check "full disk, batch: the files fail ($err)" has "$err" "converted 0 of 2 files, 2 failed"
  check "full disk: no temporary file left" [ "$(ls full)" = "$(printf 'filler\nkeep.dr2d\nkeep.png')" ]
  umount full
else
  echo "not root or no tmpfs: the full filesystem is not tested"
fi
err=$("$DRAWDT" render "$KITE" -o /dev/full 2>&1)
check "a full device: status 1 and the reason ($err)" [ $? -eq 1 ] && [ "$err" = "drawdt: /dev/full: disk is full" ]
check "--help to a full device fails" bash -c "! '$DRAWDT' --help > /dev/full 2> /dev/null"

# Closed standard streams: nothing lands in the input, and the failure is reported.
cp "$KITE" in.svg
before=$(cksum < in.svg)
"$DRAWDT" render in.svg -o - >&- 2> /dev/null
check "closed stdout: render fails (status $?)" [ $? -eq 1 ]
"$DRAWDT" info in.svg >&- 2> /dev/null
check "closed stdout: info fails (status $?)" [ $? -eq 1 ]
"$DRAWDT" render missing.svg -o x.png 2>&-
check "closed stderr: a failing command still fails (status $?)" [ $? -eq 1 ]
"$DRAWDT" render - -o x.png <&- 2> /dev/null
check "closed stdin: reading it fails (status $?)" [ $? -eq 1 ]
check "the input is untouched by all of that" [ "$(cksum < in.svg)" = "$before" ]

# Special files as inputs: read to their end.
out=$("$DRAWDT" info <(cat "$KITE"))
check "a process substitution is read to its end" has "$out" "class:          svg.datatype"
mkfifo fifo
(cat "$KITE" > fifo &)
"$DRAWDT" render fifo -o from-fifo.png --size 80x60
check "a FIFO as input (status $?)" is_png from-fifo.png
"$DRAWDT" render in.svg -o from-file.png --size 80x60
check "the FIFO's picture equals the file's" cmp -s from-fifo.png from-file.png
err=$("$DRAWDT" info "$TMP" 2>&1)
check "a folder as input is refused ($err)" has "$err" "is a folder"

# Special files as outputs: written into, never replaced.
"$DRAWDT" render in.svg -o /dev/null
check "a device is written into (status $?)" [ $? -eq 0 ] && [ -c /dev/null ]
mkfifo outfifo
cat outfifo > from-outfifo.png &
reader=$!
"$DRAWDT" render in.svg -o outfifo --size 80x60
wait $reader
check "a FIFO as output stays a FIFO" [ -p outfifo ]
check "the FIFO's reader gets the picture" cmp -s from-outfifo.png from-file.png
"$DRAWDT" render in.svg -o >(cat > from-subst.png) --size 80x60
sleep 0.2
check "a process substitution as output" cmp -s from-subst.png from-file.png
"$DRAWDT" render in.svg -o /dev/stdout --size 80x60 > via-stdout.png
check "-o /dev/stdout" cmp -s via-stdout.png from-file.png
"$DRAWDT" convert in.svg -o /dev/stdout --format dr2d | cat > via-pipe.dr2d
check "-o /dev/stdout onto a pipe, DR2D" is_dr2d via-pipe.dr2d
err=$("$DRAWDT" render in.svg -o "$TMP" 2>&1)
check "a folder as output is refused ($err)" has "$err" "is a folder"

# A symlink is written through; an existing file keeps its mode.
echo old > target.png
chmod 640 target.png
ln -s target.png link.png
"$DRAWDT" render in.svg -o link.png --size 80x60
check "the symlink stays a symlink" [ -L link.png ]
check "its target gets the picture" cmp -s target.png from-file.png
check "the target keeps its mode" [ "$(stat -c %a target.png)" = 640 ]
ln -s sub/new.png dangling.png
mkdir sub
rm -rf sub && mkdir sub
"$DRAWDT" render in.svg -o dangling.png --size 80x60
check "a dangling symlink makes its target" is_png sub/new.png

# Interrupted: temporary files and copies of standard input are removed, the output is
# untouched, the status tells the signal. The input is a FIFO kept open, so the
# conversion is still reading it when the signal comes.
echo existing > keep.dr2d
mkfifo slow
for sig in INT TERM HUP; do
  "$DRAWDT" convert slow -o keep.dr2d &
  pid=$!
  exec 3> slow
  cat "$KITE" >&3
  for _ in $(seq 50); do [ -n "$(ls "$TMPDIR")" ] && break; sleep 0.1; done
  kill -$sig $pid
  wait $pid 2> /dev/null
  status=$?
  exec 3>&-
  check "SIG$sig: the status says the signal (was $status)" [ $status -eq $((128 + $(kill -l $sig))) ]
  check "SIG$sig: the copy of standard input is removed" [ -z "$(ls "$TMPDIR")" ]
  check "SIG$sig: the output is untouched" [ "$(cat keep.dr2d)" = existing ]
done
# Mid-conversion, after the output's temporary file was made beside it: a large drawing.
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="800" height="800">'
  for i in $(seq 3000); do echo "<path d=\"M$((i % 800)) 0 L800 $((i % 700)) L0 800 C10 20 30 40 $i 5 Z\" fill=\"#$((100000 + i))\"/>"; done
  echo '</svg>'
} > big-part.svg
for _ in 1 2 3 4 5 6 7 8; do cat big-part.svg; done | sed '1!{/<svg/d}; $!{/<\/svg>/d}' > big.svg
"$DRAWDT" convert big.svg -o keep.dr2d &
pid=$!
for _ in $(seq 100); do ls keep.dr2d.* > /dev/null 2>&1 && break; sleep 0.02; done
kill -INT $pid
wait $pid 2> /dev/null
status=$?
if [ $status -eq 0 ]; then
  echo "the conversion ended before the signal: not tested mid-conversion"
else
  check "mid-conversion SIGINT: status 130 (was $status)" [ $status -eq 130 ]
  check "mid-conversion SIGINT: no temporary file beside the output" [ -z "$(ls keep.dr2d.* 2> /dev/null)" ]
  check "mid-conversion SIGINT: the output is untouched" [ "$(cat keep.dr2d)" = existing ]
fi

# An output that is one of the inputs (by its name, through a symlink, as a hard link,
# as standard input or output) is refused before anything is written, with status 2 and a
# message naming both, in single and batch mode.
mkdir same
cp "$KITE" same/a.svg
cp "$KITE" same/b.svg
"$DRAWDT" convert same/a.svg -o same/a.dr2d
ln -s a.svg same/link.svg
ln same/a.svg same/hard.svg
(
  cd same
  state() { ls -li | sort | md5sum; cksum * | sort | md5sum; }
  before=$(state)
  while IFS='|' read -r command says; do
    err=$(eval "'$DRAWDT' $command" 2>&1)
    status=$?
    check "$command: status 2 (was $status)" [ $status -eq 2 ]
    check "$command: the message ($err)" has "$err" "drawdt: $says (the same file); nothing was written"
    check "$command: nothing written or replaced" [ "$(state)" = "$before" ]
  done << 'EOF2'
convert a.svg -o a.svg|a.svg would replace the input a.svg
convert a.svg -o link.svg --format svg|link.svg would replace the input a.svg
render a.svg -o hard.svg --format png|hard.svg would replace the input a.svg
convert a.svg b.svg --outdir . --format svg|./b.svg would replace the input b.svg
convert a.svg a.dr2d --outdir . -j 2|./a.dr2d would replace the input a.dr2d
convert link.svg --outdir . --format svg -q|./link.svg would replace the input link.svg
convert - -o a.svg --format svg < a.svg|a.svg would replace the input stdin
convert a.svg -o - --format svg >> a.svg|stdout would replace the input a.svg
EOF2
  err=$("$DRAWDT" convert a.svg b.svg --outdir . --format svg 2>&1)
  check "batch: every such output named ($err)" has "$err" "./a.svg would replace the input a.svg"
  check "another name in the same folder is still written" "$DRAWDT" convert a.svg -o c.svg
)

# Names with control characters are shown escaped; sizes are strict.
err=$("$DRAWDT" info "$(printf 'bad\033[2Jname\n.svg')" 2>&1)
check "control characters escaped ($err)" [ "$err" = 'drawdt: bad\e[2Jname\n.svg: no such file' ]
for size in '10x 10' ' 10x10' '10x10 ' '+10x10' '10x-1' '0x10' '10' 'x' 'x0' '0x' 'x-5' '10x10x10' '99999x10'; do
  "$DRAWDT" render in.svg -o strict.png --size "$size" 2> /dev/null
  check "--size '$size' refused" [ $? -ne 0 ]
done
check "no picture from a refused size" [ ! -e strict.png ]

# A saved DR2D names the file it came from by its own name only: the folders of the
# machine it was made on do not travel in it (the NAME chunk's text starts at byte 20).
"$DRAWDT" convert "$SOURCE/examples/kite.svg" -o named.dr2d > /dev/null 2>&1
check "NAME holds the input's own name, not its path" [ "$(dd bs=1 skip=20 count=9 < named.dr2d 2>/dev/null | tr -d '\0')" = "kite.svg" ]
finish
