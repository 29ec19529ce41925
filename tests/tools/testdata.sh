#!/usr/bin/env bash
# drawdt records --classic on libsvgtiny's own test drawings that use no arcs, gradients or
# <switch>: their shapes and colours must be exactly those the library gave before our
# changes to it (kept as hashes in testdata.sha256), so the changes leave every other reading
# alone. The platform's drawing is libsvgtiny's reading; the default drawing is read by our
# own front end, whose records are tested by its own tests. One hash was made again on
# purpose: social.svg's nested <svg> elements now stand at their x, in viewports of their own.
set -uo pipefail
build=$1
data=${DRAWDT_TESTDATA:-}/data
[ -d "$data" ] || { echo "skipped: no test data in $data"; exit 77; }
fail=0
while read -r hash name; do
  got=$(cd "$data" && "$build/drawdt" records --classic "$name" 2>&1 | grep -E '^(nominal|attr 0 |move|line|curve|close|end|drawdt:)' |
        sha256sum | cut -d' ' -f1)
  if [ "$got" = "$hash" ]; then echo "same: $name"; else echo "changed: $name"; fail=1; fi
done < "$(dirname "$0")/testdata.sha256"
exit $fail
