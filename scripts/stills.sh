#!/usr/bin/env bash
# Renders one still per scene of the storyboard and puts them on the contact sheet docs/show.png.
#   scripts/stills.sh [BUILD-DIR] [STILLS-DIR]      (from the repository root)
set -eu
BUILD=${1:-build}
STILLS=${2:-out/stills}
STORYBOARD=docs/show-scenes.txt
rm -rf "$STILLS"
mkdir -p "$STILLS"
n=0
while read -r kind start stop still rest; do
    [ "$kind" = scene ] || continue
    n=$((n + 1))
    dir=$(printf '%s/scene-%02d' "$STILLS" "$n")
    # One frame at the still's time (a span shorter than one frame step at 4 frames/s).
    end=$(awk -v t="$still" 'BEGIN { split(t, p, ":"); ms = (p[1] * 60 + p[2]) * 1000 + p[3] + 100;
        printf "%02d:%02d:%03d", ms / 60000, (ms / 1000) % 60, ms % 1000 }')
    echo "stills: scene $n at $still"
    env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$BUILD/showcore" demoscript.txt --window=1280x720 --capture="$dir" --fps=4 \
        --start="$still" --stop="$end" >"$STILLS/scene-$n.log" 2>&1 ||
        { echo "stills: the capture of scene $n failed, see $STILLS/scene-$n.log"; exit 1; }
done <"$STORYBOARD"
"$BUILD/show_sheet" "$STORYBOARD" "$STILLS" docs/show.png
