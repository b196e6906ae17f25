#!/usr/bin/env bash
# Every line of text of the shipped show against what is behind it, on frames captured at
# 1280x720: the title's logo while it stands still, the outro's logo and credits from the end of
# their fade-in to the start of the fade to black. Each line's luminance contrast ratio must
# reach MIN (default 3, the usual floor for large text).
#   scripts/text_contrast.sh [BUILD-DIR] [OUT-DIR]      (from the repository root)
# The places below are those the script gives the DisplayTextures (x y z xscale yscale).
set -eu -o pipefail
BUILD=${1:-build}
OUT=${2:-out/contrast}
MIN=${MIN:-3}
GFX=resources/graphics

capture() { # DIR START STOP
    env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$BUILD/showcore" demoscript.txt --window=1280x720 --capture="$1" --fps=1 \
        --start="$2" --stop="$3" >"$1.log" 2>&1 ||
        { echo "contrast: the capture $1 failed, see $1.log"; exit 1; }
}

rm -rf "$OUT"
mkdir -p "$OUT"
capture "$OUT/title" 00:08:000 00:12:001 # frames at 00:08 ... 00:12
capture "$OUT/outro" 02:45:000 02:52:001 # frames at 02:45 ... 02:52

failed=0
check() { # LABEL FRAME TEXT X Y Z XSCALE YSCALE
    echo "$1"
    "$BUILD/text_contrast" "$2" "$GFX/$3" "$4" "$5" "$6" "$7" "$8" "$MIN" | sed 's/^/    /' ||
        failed=1
}
for k in 0 1 2 3 4; do
    check "00:$(printf %02d $((8 + k))) logo" "$(printf '%s/title/frame-%06d.png' "$OUT" $k)" logo.png 0 1.2 -3 1.8 0.9
done
for k in 0 1 2 3 4 5 6 7; do
    frame=$(printf '%s/outro/frame-%06d.png' "$OUT" $k)
    check "02:$((45 + k)) logo" "$frame" logo.png -1.5 0.95 -3 1.5 0.75
    check "02:$((45 + k)) credits" "$frame" credits.png -1.5 0 -3 1.6 0.8
done
if [ "$failed" -ne 0 ]; then
    echo "contrast: a line of text is below $MIN:1"
    exit 1
fi
echo "contrast: every line reaches $MIN:1"
