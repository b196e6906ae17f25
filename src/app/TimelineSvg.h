#pragma once
// Draws a TimelineChart as one SVG picture: the music's waveform along the top with a bar and
// beat grid (seconds without a bpm), one row per effect instance grouped by layer, a bar per
// running span labelled with instance, class and render target, a tick per method call (its
// call as the tooltip) and every checkpoint as a labelled line.
#include <cstdint>
#include <string>

#include "app/TimelineChart.h"

namespace audio {
class Sound;
}

class TimelineSvg {
public:
    // music may be null (no waveform then); title heads the picture.
    TimelineSvg(const TimelineChart& chart, const audio::Sound* music, std::string title);

    std::string text() const;
    // Writes the picture next to path and renames it into place, so that a failed write leaves an
    // older file whole. False with the reason in error.
    bool write(const std::string& path, std::string& error) const;

    // Where things are, for whoever reads the picture back.
    static constexpr double labelWidth = 280.0; // the column of row names left of the time axis
    static constexpr double rowHeight = 22.0;
    double pixelsPerSecond() const { return scale; }
    double xOf(uint32_t ms) const { return labelWidth + ms * scale / 1000.0; }
    double rowTop(size_t row) const { return rowsTop + row * rowHeight; }
    double width() const;
    double height() const;

private:
    void drawWaveform(std::string& out) const;
    void drawGrid(std::string& out) const;
    void drawRowBackgrounds(std::string& out) const;
    void drawRows(std::string& out) const;
    void drawCheckpoints(std::string& out) const;

    const TimelineChart& chart;
    const audio::Sound* music;
    std::string title;
    double scale = 12.0; // pixels per second of show
    double rowsTop = 0.0;
};
