#!/bin/bash
# Renders every screen state with two builds of blockhop and compares them pixel by pixel with
# imgdiff (the golden-image test's comparison): one line per state and screen with the largest
# and the mean channel difference, the share of pixels off by more than the tolerance, and of
# those the outliers and blobs that the golden-image test counts against a frame.
#
#   scripts/compare-screens.sh BIN_A BIN_B OUTDIR
#
# BIN_A is the reference (e.g. a build of main), BIN_B the build under test. Screens: 640x1136
# and 1080x2340 with a notch (--safe-area 0,80,1080,2200), or SCREENS, entries "WxH|OPTIONS"
# separated by ";" (SCREENS="480x800|;1536x2048|"); LANGS="en ja" adds languages (default en).
# IMGDIFF names the comparison tool (default build/release/bench/imgdiff of this tree).
# The pictures and their differences stay in OUTDIR/{a,b,diff}. Exit status 1 when a state is
# outside the tolerance or a run failed.
set -u
if [ $# -ne 3 ]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
BIN_A=$(realpath "$1") BIN_B=$(realpath "$2") OUT=$3
ROOT=$(cd "$(dirname "$0")/.." && pwd)
IMGDIFF=${IMGDIFF:-$ROOT/build/release/bench/imgdiff}
LANGS=${LANGS:-en}
JOBS=${JOBS:-4}
for f in "$BIN_A" "$BIN_B" "$IMGDIFF"; do
  [ -x "$f" ] || { echo "not an executable: $f" >&2; exit 2; }
done
mkdir -p "$OUT/a" "$OUT/b" "$OUT/diff" "$OUT/runs"

screens=("640x1136|" "1080x2340|--safe-area 0,80,1080,2200")
[ -n "${SCREENS:-}" ] && IFS=';' read -ra screens <<< "$SCREENS"
# Each state: the commands before its screenshot. The device clock is pinned first so that the
# daily reward's countdown reads the same in both runs.
declare -A S
S[curtain]="frames 2"
S[start]="wait 1.6"
S[settings]="wait 1.6
press ShowSettingsUI
wait 0.8"
S[select]="wait 1.6
press ShowCharacterSelectionScene
wait 1.2"
S[selectparts]="wait 1.6
press ShowCharacterSelectionScene
wait 1.2
press CategoryCharaParts
wait 0.8"
S[selectblock]="wait 1.6
press ShowCharacterSelectionScene
wait 1.2
press CategoryBlock
wait 0.8"
S[oversettings]="wait 1.6
press StartGame
wait 8
press ShowSettingsUI
wait 0.8"
S[play]="wait 1.6
press StartGame
bot perfect
wait 9.3"
S[perfect]="wait 1.6
press StartGame
bot perfect
wait 7.1"
S[board]="wait 1.6
press StartGame
bot perfect
wait 128"
S[over]="save MRLO_COINS 40
wait 1.6
press StartGame
wait 8"
S[overfull]="save MRLO_COINS 300
clock +90000
restart-app
wait 1.6
press StartGame
wait 8"
S[reward]="wait 1.6
press StartGame
wait 8
ads rewarded ready
press Btn_AdsCoin
ads rewarded complete
wait 2.5"
S[capsule]="save MRLO_COINS 300
wait 1.6
press StartGame
wait 8
press Btn_GachaUI
wait 1.2"
S[capsuleopen]="save MRLO_COINS 300
wait 1.6
press StartGame
wait 8
press Btn_GachaUI
wait 1.2
press Btn_BoxOpenClose
wait 4"
S[daily]="clock +90000
restart-app
wait 1.6
press StartGame
wait 8
press Btn_DailyReward
wait 1.5"

# One run: side (a|b), state, language, screen entry.
shoot() {
  local side=$1 st=$2 lang=$3 entry=$4
  local size=${entry%%|*} extra=${entry#*|}
  local bin=$BIN_A
  [ "$side" = b ] && bin=$BIN_B
  local name=${st}_${lang}_${size}
  local run=$OUT/runs/${side}_$name
  rm -f "$run.db"*
  printf 'clock set 2026-12-24T08:00:00\n%s\nscreenshot %s\nquit\n' "${S[$st]}" \
    "$OUT/$side/$name.png" > "$run.txt"
  # shellcheck disable=SC2086
  TZ=UTC "$bin" --headless --seed 5 --language "$lang" --platform other --screen "$size" $extra \
    --save "$run.db" --script "$run.txt" > "$run.log" 2>&1 ||
    echo "run failed: $side $name: $(tail -2 "$run.log")" >&2
  rm -f "$run.db"*
}

names=()
for lang in $LANGS; do
  for entry in "${screens[@]}"; do
    for st in $(printf '%s\n' "${!S[@]}" | sort); do
      names+=("${st}_${lang}_${entry%%|*}")
      for side in a b; do
        while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
        shoot "$side" "$st" "$lang" "$entry" &
      done
    done
  done
done
wait

status=0
echo "tolerance: $("$IMGDIFF" --tolerance)"
for name in "${names[@]}"; do
  if [ ! -f "$OUT/a/$name.png" ] || [ ! -f "$OUT/b/$name.png" ]; then
    printf '%-28s no picture\n' "$name"
    status=1
    continue
  fi
  line=$("$IMGDIFF" --diff "$OUT/diff/$name.png" "$OUT/a/$name.png" "$OUT/b/$name.png")
  rc=$?
  verdict=ok
  [ $rc -ne 0 ] && verdict=OUTSIDE && status=1
  printf '%-28s %s  %s\n' "$name" "$line" "$verdict"
done
exit $status
