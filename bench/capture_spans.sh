#!/usr/bin/env bash
# Times video captures of a few spans of the show at 1280x720 under Xvfb (software renderer), as
# `make demo` renders them, and prints per span the median over the runs of the capture rate (frames
# per second from the first frame to the last, the progress line's figure) and of the whole
# command's wall time (loading and the encoder's last frames included). With BASELINE set, each run
# captures with the baseline binary and then with SHOWCORE, one after the other, and the table adds
# the ratio of the medians: the machine's drift hits both alike.
#
#   bench/capture_spans.sh [RUNS]                         (from the repository root)
#   SHOWCORE=build/showcore BASELINE=other/showcore SCRIPT=demoscript.txt
#   SPANS="00:08:000-00:12:000 00:57:000-01:01:000"       (start-stop pairs)
#   OPTIONS="--scale=1"                                    (more options for both binaries)
set -u
RUNS=${1:-3}
SHOWCORE=${SHOWCORE:-build/showcore}
BASELINE=${BASELINE:-}
SCRIPT=${SCRIPT:-demoscript.txt}
SPANS=${SPANS:-00:08:000-00:12:000 00:57:000-01:01:000 01:44:000-01:48:000 02:12:000-02:16:000 02:28:000-02:32:000}
OPTIONS=${OPTIONS:-}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

capture() { # binary start stop -> "rate wall"
    local log="$OUT/log" begin end
    begin=$(date +%s.%N)
    # shellcheck disable=SC2086
    env SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" "$1" "$SCRIPT" --window=1280x720 \
        --capture="$OUT/span.mp4" --start="$2" --stop="$3" $OPTIONS >"$log" 2>&1
    local status=$?
    end=$(date +%s.%N)
    local rate
    rate=$(sed -n 's/^Capture: .*, \([0-9.]*\) frames\/s.*/\1/p' "$log" | tail -1)
    if [ $status -ne 0 ] || [ -z "$rate" ]; then
        echo "capture $2-$3 with $1 failed with status $status; its last lines:" >&2
        tail -5 "$log" >&2
        return 1
    fi
    echo "$rate $(awk -v a="$begin" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load before: $(cut -d' ' -f1-3 /proc/loadavg), $RUNS runs each"
echo "# candidate: $SHOWCORE${BASELINE:+, baseline: $BASELINE}; script $SCRIPT $OPTIONS"
if [ -n "$BASELINE" ]; then
    echo "| span | baseline frames/s (runs) | candidate frames/s (runs) | ratio | baseline wall s | candidate wall s |"
    echo "|---|---|---|---|---|---|"
else
    echo "| span | frames/s (runs) | median | wall s |"
    echo "|---|---|---|---|"
fi
for span in $SPANS; do
    start=${span%-*}
    stop=${span#*-}
    rates_a="" walls_a="" rates_b="" walls_b=""
    for ((r = 0; r < RUNS; ++r)); do
        if [ -n "$BASELINE" ]; then
            line=$(capture "$BASELINE" "$start" "$stop") || continue
            rates_a+="${line% *} "
            walls_a+="${line#* } "
        fi
        line=$(capture "$SHOWCORE" "$start" "$stop") || continue
        rates_b+="${line% *} "
        walls_b+="${line#* } "
    done
    mb=$(printf '%s\n' $rates_b | median)
    wb=$(printf '%s\n' $walls_b | median)
    if [ -n "$BASELINE" ]; then
        ma=$(printf '%s\n' $rates_a | median)
        wa=$(printf '%s\n' $walls_a | median)
        echo "| ${start:0:5}-${stop:0:5} | $ma ($rates_a) | $mb ($rates_b) | $(awk -v a="$ma" -v b="$mb" 'BEGIN { if (a > 0) printf "%.2f", b / a }') | $wa | $wb |"
    else
        echo "| ${start:0:5}-${stop:0:5} | $rates_b | $mb | $wb |"
    fi
done
echo "# load after: $(cut -d' ' -f1-3 /proc/loadavg)"
