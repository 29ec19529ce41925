#!/usr/bin/env bash
# Folders in batches: -r takes the drawings below a folder and mirrors its tree into
# --outdir, so that files of the same name in different folders each get their output;
# --files-from reads the names from a file or standard input, one a line or (-0) ended by
# a 0 byte, and shards of one list written by different runs land in the same tree. An
# output still never replaces an input, and nothing is written outside --outdir.
source "$(dirname "$0")/lib.sh" "$1"
cd "$TMP"
mkdir -p art/a art/b/c "art/with space" art/link-target
for f in art/a/x.svg art/b/x.svg art/b/c/x.svg "art/with space/y.SVG"; do cp "$LIGHTHOUSE" "$f"; done
echo "not a drawing" > art/a/notes.txt
ln -s ../a art/b/loop  # a folder link: not entered
$DRAWDT convert -r art --outdir out -q
check "-r: status 0" [ $? -eq 0 ]
expected=$'out/art/a/x.dr2d\nout/art/b/c/x.dr2d\nout/art/b/x.dr2d\nout/art/with space/y.dr2d'
check "-r mirrors the tree, drawings only" [ "$(find out -type f | LC_ALL=C sort)" = "$expected" ]
for f in out/art/a/x.dr2d out/art/b/x.dr2d; do check "$f is DR2D" is_dr2d "$f"; done

# Without -r, the same names collide: the second is refused, the batch fails.
$DRAWDT convert art/a/x.svg art/b/x.svg --outdir flat -q 2> flat.err
check "without -r the same names collide" [ $? -eq 1 ]
check "the collision is named" grep -q 'already the output of' flat.err

# A list on standard input, NUL-separated, into the same tree as two shards with -j.
find art -name '*.svg' -print0 | LC_ALL=C sort -z > list0
head -z -n 2 list0 | $DRAWDT render --files-from - -0 -r --outdir pics -j 2 -q
check "shard 1: status 0" [ $? -eq 0 ]
tail -z -n +3 list0 | tr '\0' '\n' > list1
$DRAWDT render --files-from list1 -r --outdir pics -j 2 -q
check "shard 2, a list file one name a line: status 0" [ $? -eq 0 ]
check "the shards make one tree" [ "$(find pics -name '*.png' | wc -l)" -eq 3 ]
for f in pics/art/a/x.png pics/art/b/c/x.png pics/art/b/x.png; do check "$f is a PNG" is_png "$f"; done

# Names that climb out (.., absolute) stay inside --outdir.
mkdir deep && cd deep
$DRAWDT convert -r ../art/a "$TMP/art/b/x.svg" --outdir ../inside -q
check "names with .. and / : status 0" [ $? -eq 0 ]
cd "$TMP"
check "../art/a is mirrored as art/a" [ -f inside/art/a/x.dr2d ]
check "an absolute name is mirrored below --outdir" [ -f "inside${TMP}/art/b/x.dr2d" ]
check "nothing was written beside --outdir" [ "$(ls "$TMP" | LC_ALL=C sort | tr '\n' ' ')" = "art deep flat flat.err inside list0 list1 out pics " ]

# An output that is one of its inputs is refused before anything is written, in every form.
cp -r art same
(cd same && $DRAWDT convert -r . --outdir . --format svg 2> ../same.err)
check "-r into its own tree: status 2" [ $? -eq 2 ]
check "-r into its own tree: refused" grep -q 'would replace the input' same.err
printf 'same/a/x.svg\n' | (cd "$TMP" && $DRAWDT convert --files-from - --outdir same/a --format svg 2> same2.err)
check "a listed input as its own output: status 2" [ $? -eq 2 ]
check "the inputs are unchanged" cmp -s same/a/x.svg "$LIGHTHOUSE"

# Usage: -r and --files-from go with --outdir, -0 with --files-from; a missing list fails.
for args in "-r art -o x.png" "--files-from list1 -o x.png" "art/a/x.svg -0 --outdir o"; do
  $DRAWDT render $args > /dev/null 2>&1
  check "render $args: a usage error" [ $? -eq 2 ]
done
$DRAWDT render --files-from no-such-list --outdir o > /dev/null 2>&1
check "a missing list: status 1" [ $? -eq 1 ]
check "nothing made for a wrong command line" test ! -e x.png -a ! -e o
finish
