#!/usr/bin/env bash
# Pixel agreement with rsvg-convert on real drawings from Debian's openclipart-svg: by
# default every STEP-th (default 40) drawing under 150 KB, sorted by path, whatever it uses
# (SET=features: a named set of 35, six for each of six features, without text). Each is rendered by drawdt render and by rsvg-convert at the same size
# (WIDTH wide, default 400; rsvg's height), both are composited on white, and of the pixels
# drawn in either picture, the share whose red, green and blue each differ by at most
# TOLERANCE (default 32 of 255) is its agreement. Prints one line per drawing (with what
# drawdt said it did not draw), then the median and the 10th percentile; a drawing that rsvg
# draws and drawdt leaves blank (no pixel off white) is flagged BLANK.
# SET=w3c measures the W3C SVG 1.1 tests of librsvg2-tests instead (drawn with Roboto, the
# font their references were drawn with): each drawn at the size of
# librsvg's reference picture and compared with it.
# Usage: scripts/agreement.sh [drawdt render options...]   (e.g. --classic)
# ONLY=REGEX keeps the drawings whose names match it (grep -E), e.g. ONLY='^masking-'.
# Set NOBUILD=1 to use build/ as it is, DRAWDT=PROGRAM for another drawdt; OUT=DIR keeps the images.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/measure_common.sh" openclipart-svg librsvg2-bin librsvg2-tests fonts-roboto-unhinted

# SET=features, chosen by a rule, not by their results: of the drawings under 150 KB without
# text, sorted by path, every 37th of those with <switch>, with radial gradients, with
# linear gradients taken through xlink:href, with arcs, with even-odd holes, and with wide
# strokes, six of each.
drawings=(
  animals/birds/dove_symbol.svg
  computer/icons/hotel_icon_concierge_ger_01.svg
  computer/icons/hotel_icon_squash_gerald_01.svg
  food/fruit/peach_simple.svg
  office/lotion_linda_kim_01.svg
  recreation/music/45_rpm_record_gerald_g._02.svg
  animals/birds/baby_tux_01.svg
  animals/fish/giraffe_cichlid_01.svg
  computer/buttons/b_up.svg
  computer/finestre_vt_architetto_f_01.svg
  computer/icons/70a013.svg
  computer/icons/etiquette-theme/actions/b_minus.svg
  animals/baby-tux_alex_kuehne_01.svg
  buildings/homes/house_fudriot_omic.ch_01.svg
  computer/buttons/arrow-left-seagreen_benj_01.svg
  computer/hardware/computer2.svg
  computer/icons/flat-theme/action/addquestion.svg
  computer/icons/flat-theme/action/bordertop.svg
  animals/bat_orlando_karam_.svg
  computer/icons/flat-theme/action/kalarm.svg
  computer/icons/flat-theme/applications/gnomemeeting.svg
  computer/icons/flat-theme/applications/opera.svg
  people/bad_guy_fr_1_01.svg
  shapes/flowchart/fc10.svg
  animals/architetto_francesco_ro_01.svg
  animals/bugs/formicona_architetto_fra_01.svg
  animals/lucertola_arrotolata_arc_01.svg
  animals/mammals/elephant_outline_matthe_r.svg
  buildings/furniture/poltrona_ufficio_archite_01.svg
  computer/icons/flat-theme/action/14_select.svg
  animals/mammals/a_simple_pig_01.svg
  shapes/coke_lower_right_corner_.svg
  signs_and_symbols/map_symbols/aiga_arriving_flights1.svg
  signs_and_symbols/map_symbols/aiga_mail1.svg
  signs_and_symbols/protection_obligatoire__07.svg
)

if [ -z "${SET:-}" ]; then
  mapfile -t drawings < <(clipart_sample "${STEP:-40}")
elif [ "${SET:-}" = w3c ]; then
  clipart=/usr/libexec/installed-tests/RSVG/fixtures/reftests/svg1.1
  # librsvg's references were drawn with Roboto as the only font, whatever family a test
  # asks for; drawdt is given the same fonts (and only them) for this set, so that the
  # comparison is of the drawing and not of the desktop's choice of font.
  cat >"$out/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF</dir>
  <cachedir>$out/fontcache</cachedir>
  <match target="pattern"><edit name="family" mode="prepend" binding="strong"><string>Roboto</string></edit></match>
</fontconfig>
CONF
  export FONTCONFIG_FILE=$out/fonts.conf
  # The tests that have a reference picture (those named ignore-* have none).
  mapfile -t drawings < <(cd "$clipart" && for f in *.svg; do [ -f "${f%.svg}-ref.png" ] && echo "$f"; done | LC_ALL=C sort)
fi

if [ -n "${ONLY:-}" ]; then
  mapfile -t drawings < <(printf '%s\n' "${drawings[@]}" | grep -E -- "$ONLY" || true)
fi

results=()
blank=0
for d in "${drawings[@]}"; do
  name=$(echo "$d" | tr / _)
  if [ "${SET:-}" = w3c ]; then
    cp "$clipart/${d%.svg}-ref.png" "$out/$name.rsvg.png"
  else
    rsvg-convert -w "$width" -o "$out/$name.rsvg.png" "$clipart/$d"
  fi
  read -r w h <<<"$("$agree" --size "$out/$name.rsvg.png")"
  if ! "$drawdt" render "$clipart/$d" -o "$out/$name.drawdt.png" --size "${w}x$h" "$@" 2>"$out/$name.err"; then
    printf '%-60s failed: %s\n' "$d" "$(head -n 1 "$out/$name.err")"
    results+=(0)
    continue
  fi
  a=$("$agree" "$out/$name.drawdt.png" "$out/$name.rsvg.png" "$tolerance")
  ink_d=$("$agree" --ink "$out/$name.drawdt.png" "$tolerance")
  ink_r=$("$agree" --ink "$out/$name.rsvg.png" "$tolerance")
  flag=
  if awk "BEGIN { exit !($ink_d == 0 && $ink_r > 0) }"; then flag=BLANK; blank=$((blank + 1)); fi
  said=$(grep -o 'not drawn: .*' "$out/$name.err" | head -n 1 || true)
  printf '%-60s %s %s%s\n' "$d" "$a" "$flag" "${said:+ ($said)}"
  results+=("$a")
done
median=$(printf '%s\n' "${results[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
p10=$(printf '%s\n' "${results[@]}" | sort -n | awk '{ v[NR] = $1 } END { i = int(NR / 10); if (i < 1) i = 1; print v[i] }')
low=$(printf '%s\n' "${results[@]}" | awk '$1 < 0.5 { n++ } END { print n + 0 }')
size="${width} wide"
[ -z "${SET:-}" ] && size="${width} wide, every ${STEP:-40}th drawing under 150 KB"
[ "${SET:-}" = w3c ] && size="at the reference pictures' sizes"
echo "median agreement ${median}, 10th percentile ${p10}, ${low} below 0.5, over ${#results[@]} drawings (${size}, tolerance ${tolerance}, pixels drawn in either picture); blank where rsvg draws: ${blank}"
