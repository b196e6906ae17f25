#!/usr/bin/env bash
# Times every scene of the show live at 1280x720 under Xvfb with the software renderer, several
# runs each, and prints a table of the medians over the runs of each run's median, 99th
# percentile and worst frame (from the "Frame times" line showcore prints at the end).
#
#   bench/show_scenes.sh [RUNS] [SCENE-NAME ...]     (from the repository root)
#   SHOWCORE=build/showcore SCRIPT=demoscript.txt STORYBOARD=docs/show-scenes.txt
#   WHOLE=1 also times the whole show once per run.
#   SCALE=1 (or 0.5, auto, ...) passes --scale; without it the script's screen block decides.
set -u
RUNS=${1:-3}
shift || true
SHOWCORE=${SHOWCORE:-build/showcore}
SCRIPT=${SCRIPT:-demoscript.txt}
STORYBOARD=${STORYBOARD:-docs/show-scenes.txt}
WHOLE=${WHOLE:-0}
SCALE=${SCALE:-}
ONLY=" $* "

run() { # start stop -> "median p99 worst"; a failed run prints the end of its output on stderr
    local out status
    out=$(mktemp)
    env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$SHOWCORE" "$SCRIPT" --window=1280x720 --start="$1" --stop="$2" ${SCALE:+--scale=$SCALE} >"$out" 2>&1
    status=$?
    # "median p99 worst" and, with an adaptive scale, the scales it used after a bar.
    sed -n 's/^Frame times : .*median \([0-9.]*\) ms, 99th percentile \([0-9.]*\) ms, worst \([0-9.]*\) ms[^,]*\(, \(scale.*\)\)\{0,1\}$/\1 \2 \3|\5/p' "$out" |
        tail -1
    if ! grep -q '^Frame times : ' "$out"; then
        echo "run $1-$2 failed with status $status; its last lines:" >&2
        tail -5 "$out" >&2
    fi
    rm -f "$out"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() { # name start stop
    local name=$1 start=$2 stop=$3 meds="" p99s="" worsts="" scales="" r line
    for ((r = 0; r < RUNS; ++r)); do
        line=$(run "$start" "$stop")
        [ -n "$line" ] || { echo "| $name | run failed |"; return; }
        [ -z "${line#*|}" ] || scales+="${scales:+; }${line#*|}"
        set -- ${line%%|*}
        meds+="$1"$'\n'
        p99s+="$2"$'\n'
        worsts+="$3"$'\n'
    done
    local m p w
    m=$(printf '%s' "$meds" | median)
    p=$(printf '%s' "$p99s" | median)
    w=$(printf '%s' "$worsts" | median)
    printf '| %s | %s-%s | %.1f | %.1f | %.1f | %.0f | %s |%s\n' "$name" "${start:0:5}" "${stop:0:5}" "$m" "$p" "$w" \
        "$(awk -v m="$m" 'BEGIN { print 1000 / m }')" "$(cut -d' ' -f1 /proc/loadavg)" "${scales:+ $scales |}"
}

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg), $RUNS runs each${SCALE:+, --scale=$SCALE}"
if [ "$SCALE" = auto ]; then
    echo "| scene | span | median ms | 99th % ms | worst ms | fps (median) | load after | scales used, per run |"
    echo "|---|---|---|---|---|---|---|---|"
else
    echo "| scene | span | median ms | 99th % ms | worst ms | fps (median) | load after |"
    echo "|---|---|---|---|---|---|---|"
fi
while read -r kind start stop still rest; do
    [ "$kind" = scene ] || continue
    name=$(printf '%s' "$rest" | cut -d'|' -f1 | sed 's/ *$//')
    if [ "$ONLY" != "  " ] && [[ "$ONLY" != *" ${name// /_} "* ]]; then
        continue
    fi
    measure "$name" "$start" "$stop"
done <"$STORYBOARD"
if [ "$WHOLE" = 1 ]; then
    measure "whole show" 00:00:000 02:59:000
fi
