# Helpers of the drawdt script tests; sourced with the build folder as $1.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
DRAWDT=$BUILD/drawdt
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
LIGHTHOUSE=$SOURCE/examples/lighthouse.svg
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0
checks=0

# check DESCRIPTION COMMAND...: runs the command; a non-zero status is a failure.
check() {
  local what=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# Whether FILE starts as an IFF FORM of type DR2D.
is_dr2d() { [ "$(head -c 4 "$1")" = FORM ] && [ "$(tail -c +9 "$1" | head -c 4)" = DR2D ]; }
# Whether FILE starts with the PNG signature.
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
# Whether TEXT contains WORDS.
has() { [[ "$1" == *"$2"* ]]; }

finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
