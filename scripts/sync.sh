#!/usr/bin/env bash
# The show on the beat: captures the whole show at 320x180 and 60 frames/s, then beat_sync prints,
# per planned cut and flash of the storyboard's "sync" lines, its offset in frames from the
# nearest kick (or bar) of the music. Fails when one is more than one frame off.
#   scripts/sync.sh [BUILD-DIR] [OUT-DIR]      (from the repository root)
# OUT-DIR.txt keeps the report and OUT-DIR.tsv the luminance of every frame; the frames (about
# 600 MB) are removed afterwards unless KEEP=1.
set -euo pipefail
BUILD=${1:-build}
OUT=${2:-out/sync}
case "$OUT" in
"" | / | .) echo "sync: give a folder of its own to capture into" >&2; exit 2 ;;
esac
rm -rf "$OUT"
mkdir -p "$(dirname "$OUT")"
echo "sync: capturing the show at 320x180, 60 frames/s into $OUT"
env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$BUILD/showcore" --window=320x180 --capture="$OUT" --fps=60 >"$OUT.log" 2>&1 ||
    { echo "sync: the capture failed, see $OUT.log" >&2; exit 1; }
status=0
"$BUILD/beat_sync" docs/show-scenes.txt "$OUT" --fps=60 --table="$OUT.tsv" >"$OUT.txt" || status=$?
cat "$OUT.txt"
[ "${KEEP:-0}" = 1 ] || rm -f "$OUT"/frame-*.png
exit $status
