#!/usr/bin/env bash
# drawdt records on libsvgtiny's own test drawings that use no arcs, gradients or <switch>:
# their shapes and colours must be exactly those the library gave before our changes to it
# (kept as hashes in testdata.sha256), so the changes leave every other reading alone. Two
# hashes were made again on purpose: social.svg's nested <svg> elements now stand at their
# x, in viewports of their own; SpglGrfC.svg, sized by its viewBox alone, is that size (1300
# by 800) in the default drawing, no longer stretched to 1000 by 1000.
set -uo pipefail
build=$1
data=${DRAWDT_TESTDATA:-}/data
[ -d "$data" ] || { echo "skipped: no test data in $data"; exit 77; }
fail=0
while read -r hash name; do
  got=$(cd "$data" && "$build/drawdt" records "$name" 2>&1 | grep -E '^(nominal|attr 0 |move|line|curve|close|end|drawdt:)' |
        sha256sum | cut -d' ' -f1)
  if [ "$got" = "$hash" ]; then echo "same: $name"; else echo "changed: $name"; fail=1; fi
done < "$(dirname "$0")/testdata.sha256"
exit $fail
