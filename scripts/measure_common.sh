# The prologue the measuring scripts share (sourced, not run): builds the tree unless
# NOBUILD is set, installs the Debian packages named as arguments when missing, and sets
# width (WIDTH, default 400), tolerance (TOLERANCE, default 32 of 255), out (OUT, or a new
# temporary folder), agree, drawdt (DRAWDT, or the build's) and clipart.
[ -n "${NOBUILD:-}" ] || "$top/scripts/build.sh" >&2
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null
done
width=${WIDTH:-400}
tolerance=${TOLERANCE:-32}
out=${OUT:-$(mktemp -d)}
mkdir -p "$out"
agree=$top/build/drawdt_agreement
drawdt=${DRAWDT:-$top/build/drawdt}
clipart=/usr/share/openclipart/svg

# Every Nth openclipart drawing under 150 KB, sorted by path, as paths under $clipart.
clipart_sample() {
  (cd "$clipart" && find . -name '*.svg' -size -150k | sed 's|^\./||' | LC_ALL=C sort) |
    awk -v step="$1" '(NR - 1) % step == 0'
}
