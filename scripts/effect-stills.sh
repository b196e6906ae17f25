#!/usr/bin/env bash
# Renders the still of every effect page in docs/effects/: the page's example script (the first
# ``` block after "## Example"), captured at 640x360 and 10 frames/s from its start to its stop
# with the repository's resources; the last frame becomes docs/effects/CLASS.png.
#   scripts/effect-stills.sh [BUILD-DIR] [CLASS ...]      (from the repository root)
set -eu
BUILD=$(realpath "${1:-build}")
shift || true
ROOT=$(pwd)
if [ $# -gt 0 ]; then
    classes=("$@")
else
    classes=()
    for page in docs/effects/*.md; do classes+=("$(basename "$page" .md)"); done
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/resources/scripts"
for data in definitions graphics shaders misc objects sound; do
    ln -s "$ROOT/resources/$data" "$WORK/resources/$data"
done
for class in "${classes[@]}"; do
    page="docs/effects/$class.md"
    awk '/^## Example$/ { found = 1; next }
         found && /^```$/ { if (inside) exit; inside = 1; next }
         inside { print }' "$page" >"$WORK/resources/scripts/$class.txt"
    [ -s "$WORK/resources/scripts/$class.txt" ] || { echo "effect-stills: $page has no example"; exit 1; }
    echo "effect-stills: $class"
    rm -rf "$WORK/capture"
    (cd "$WORK" && env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
        xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/showcore" "$class.txt" --window=640x360 \
        --capture=capture --fps=10 >"$WORK/$class.log" 2>&1) ||
        { tail -20 "$WORK/$class.log"; echo "effect-stills: the capture of $class failed"; exit 1; }
    last=$(ls "$WORK"/capture/frame-*.png | tail -1)
    # The capture writes quickly; the still in the repository is packed as tight as PNG allows.
    ffmpeg -loglevel error -y -i "$last" -compression_level 100 -pred mixed "docs/effects/$class.png"
done
