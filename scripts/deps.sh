#!/usr/bin/env bash
# Prints the prefix of the libsvgtiny build on stdout.
# Installs what the project needs on a Debian 12 machine (run as root), and builds
# libsvgtiny with its libraries from Debian's netsurf source package into a prefix
# outside the source tree. Safe to run again: it only does what is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
# Our own changes to the libraries, one fault per patch: deps/patches/<component>/NNNN-*.patch,
# applied in order to the Debian source before it is built.
patches=$here/deps/patches
# The prefix lives outside the source tree and is kept between runs and clones. Its name
# carries a hash of this script and of the patch series, so a changed series gets a new
# build and an unchanged one is reused. DRAWDT_DEPS names a prefix of one's own instead.
series_key() {
  { cat "$here/scripts/deps.sh"
    find "$patches" -type f -name '*.patch' 2>/dev/null | LC_ALL=C sort | while read -r f; do
      printf '%s\n' "${f#"$patches"/}"; cat "$f"
    done
  } | sha256sum | cut -c1-12
}
PREFIX=${DRAWDT_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/drawdt-deps-$(series_key)}
log() { printf 'deps: %s\n' "$*" >&2; }

packages=(build-essential cmake pkg-config gperf libexpat1-dev libpng-dev libjpeg62-turbo-dev libsdl2-dev
          libsdl2-ttf-dev fonts-dejavu-core libgtest-dev googletest xvfb xauth dpkg-dev
          libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin shared-mime-info librsvg2-bin patch
          libpolyclipping-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev fonts-liberation2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

enable_sources() {
  # Derive deb-src entries from the machine's own deb entries; no address is written here.
  local out=/etc/apt/sources.list.d/drawdt-deb-src.sources
  [ -f "$out" ] && return 0
  local f found=0
  : > "$out.tmp"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$out" ] && continue
    if grep -q '^Types:.*\bdeb\b' "$f"; then
      # Keep the stanzas that carry deb, with deb-src as their only type.
      awk '
        function flush() { if (isdeb) { print stanza; print "" } stanza = ""; isdeb = 0 }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { n = split($0, w, /[ \t]+/); for (i = 2; i <= n; i++) if (w[i] == "deb") isdeb = 1
                    stanza = stanza (stanza == "" ? "" : "\n") "Types: deb-src"; next }
        { stanza = stanza (stanza == "" ? "" : "\n") $0 }
        END { flush() }' "$f" >> "$out.tmp"
      found=1
    fi
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/drawdt-deb-src.list
    found=1
  fi
  if [ -s "$out.tmp" ]; then mv "$out.tmp" "$out"; else rm -f "$out.tmp"; fi
  [ "$found" = 1 ] || { log "no apt source entries found to derive deb-src from"; return 1; }
}

updated=0
apt_update() { [ "$updated" = 1 ] || { apt-get update -qq >&2; updated=1; }; }

if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# A prefix is complete once its build has finished and marked it so.
complete() { [ -f "$PREFIX/.complete" ] || { [ -n "${DRAWDT_DEPS:-}" ] && [ -f "$PREFIX/lib/libsvgtiny.a" ]; }; }
if complete; then
  echo "$PREFIX"
  exit 0
fi
# One build of a prefix at a time; whoever waited finds it done.
mkdir -p "$(dirname "$PREFIX")"
exec 9>"$PREFIX.lock"
flock 9
if complete; then
  echo "$PREFIX"
  exit 0
fi
[ -n "${DRAWDT_DEPS:-}" ] || rm -rf "$PREFIX"

log "building libsvgtiny and its libraries into $PREFIX"
# The libraries end up inside a loadable class library, so they are built position-independent.
export CFLAGS="${CFLAGS:-} -O2 -fPIC"
enable_sources
updated=0
apt_update
work=$(mktemp -d)
chown _apt "$work" 2>/dev/null || chmod 777 "$work"  # apt downloads as its own user
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only -qq netsurf >/dev/null)
orig=$(ls "$work"/netsurf_*.orig.tar.* | head -n 1)
mkdir -p "$work/src"
components=(buildsystem libwapcaplet libparserutils libhubbub libdom libsvgtiny)
top=$(tar -tf "$orig" | awk -F/ 'NR == 1 {print $1}')
tar -xf "$orig" -C "$work/src" $(printf "$top/%s " "${components[@]}")
src="$work/src/$top"
for c in "${components[@]}"; do
  for p in "$patches/$c"/*.patch; do
    [ -f "$p" ] || continue
    log "  patching $c: $(basename "$p")"
    if ! patch -d "$src/$c" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch <"$p" >"$work/patch.log" 2>&1; then
      cat "$work/patch.log" >&2
      log "patch $p does not apply to $c"
      exit 1
    fi
  done
done
mkdir -p "$PREFIX"
make -C "$src/buildsystem" install PREFIX="$PREFIX" >/dev/null
for c in libwapcaplet libparserutils libhubbub libdom libsvgtiny; do
  log "  $c"
  PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" make -C "$src/$c" install PREFIX="$PREFIX" \
    NSSHARED="$PREFIX/share/netsurf-buildsystem" COMPONENT_TYPE=lib-static >"$work/$c.log" 2>&1 ||
    { tail -n 40 "$work/$c.log" >&2; exit 1; }
done
# Keep libsvgtiny's test data beside the prefix: real inputs for the tests.
mkdir -p "$PREFIX/share/svgtiny-testdata"
cp -r "$src/libsvgtiny/test/data" "$PREFIX/share/svgtiny-testdata/" 2>/dev/null || true
cp -r "$src/libsvgtiny/test/ns-afl-svg" "$PREFIX/share/svgtiny-testdata/" 2>/dev/null || true
touch "$PREFIX/.complete"
log "done"
echo "$PREFIX"
