#!/usr/bin/env bash
# Same time, same picture: at chosen times of the shipped show, the frame of a capture played from
# its scene's start at 60 frames/s is compared with the first frame of a capture started at that
# time, and with the frame of the same play at 30 frames/s. Every ratio must reach MIN dB.
#   scripts/compare_start.sh [BUILD-DIR] [OUT-DIR]      (from the repository root)
# The times: each scene's still (docs/show-scenes.txt) and the ones in EXTRA, all a whole number
# of 100 ms after their scene's start, so that both frame rates have a frame there.
# SCENES="Drive Carpet" checks only the scenes of those names.
set -eu
BUILD=${1:-build}
OUT=${2:-out/compare}
MIN=${MIN:-30}
WINDOW=${WINDOW:-640x360}
SCENES=${SCENES:-}
EXTRA=${EXTRA:-"00:45:000 00:53:000 01:02:000 01:16:000 01:32:000 02:04:000 02:22:000 02:38:000 02:55:000"}
STORYBOARD=docs/show-scenes.txt

ms() { awk -v t="$1" 'BEGIN { split(t, p, ":"); print (p[1] * 60 + p[2]) * 1000 + p[3] }'; }
stamp() { awk -v ms="$1" 'BEGIN { printf "%02d:%02d:%03d", ms / 60000, (ms / 1000) % 60, ms % 1000 }'; }
capture() { # DIR FPS START STOP
    env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$BUILD/showcore" demoscript.txt --window="$WINDOW" --capture="$1" --fps="$2" \
        --start="$3" --stop="$4" >"$1.log" 2>&1 ||
        { echo "compare: the capture $1 failed, see $1.log"; exit 1; }
}

rm -rf "$OUT"
mkdir -p "$OUT"
printf '%-10s %-10s %12s %12s\n' time scene "start dB" "30 fps dB" | tee "$OUT/table.txt"
failed=0
n=0
while read -r kind start stop still name rest; do
    [ "$kind" = scene ] || continue
    n=$((n + 1))
    if [ -n "$SCENES" ] && ! printf ' %s ' $SCENES | grep -q " $name "; then
        continue
    fi
    s=$(ms "$start")
    e=$(ms "$stop")
    times="$(ms "$still")"
    for x in $EXTRA; do
        t=$(ms "$x")
        [ "$t" -ge "$s" ] && [ "$t" -lt "$e" ] && times="$times $t"
    done
    last=$(printf '%s\n' $times | sort -n | tail -1)
    dir=$(printf '%s/scene-%02d' "$OUT" "$n")
    # A capture holds the frames before its stop: one ms past the last time keeps its frame.
    capture "$dir-60" 60 "$start" "$(stamp $((last + 1)))"
    capture "$dir-30" 30 "$start" "$(stamp $((last + 1)))"
    for t in $(printf '%s\n' $times | sort -n); do
        if [ $(((t - s) % 100)) -ne 0 ]; then
            echo "compare: $(stamp "$t") is not a whole number of 100 ms after $start"
            exit 1
        fi
        at="$dir-at-$t"
        capture "$at" 60 "$(stamp "$t")" "$(stamp $((t + 1)))"
        played=$(printf '%s-60/frame-%06d.png' "$dir" $(((t - s) * 60 / 1000)))
        slow=$(printf '%s-30/frame-%06d.png' "$dir" $(((t - s) * 30 / 1000)))
        a=$("$BUILD/frame_psnr" "$played" "$at/frame-000000.png")
        b=$("$BUILD/frame_psnr" "$played" "$slow")
        printf '%-10s %-10s %12s %12s\n' "$(stamp "$t")" "$name" "$a" "$b" | tee -a "$OUT/table.txt"
        for v in "$a" "$b"; do
            if [ "$v" != inf ] && awk -v v="$v" -v m="$MIN" 'BEGIN { exit !(v < m) }'; then
                failed=1
            fi
        done
    done
done <"$STORYBOARD"
if [ "$failed" -ne 0 ]; then
    echo "compare: a ratio lies below $MIN dB"
    exit 1
fi
echo "compare: every ratio reaches $MIN dB"
