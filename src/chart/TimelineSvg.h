#pragma once
// Draws a TimelineChart as one SVG picture: the music's waveform along the top with a bar and
// beat grid (seconds without a bpm), one row per effect instance grouped by layer, a bar per
// running span labelled with instance, class and render target, a tick per method call (its
// call as the tooltip) and every checkpoint as a labelled line.
#include <cstdint>
#include <string>
#include <vector>

#include "chart/TimelineChart.h"

namespace audio {
class Sound;
}

class TimelineSvg {
public:
    // music may be null (no waveform then); title heads the picture.
    TimelineSvg(const TimelineChart& chart, const audio::Sound* music, std::string title);

    std::string text() const;
    // Writes the picture into a staging folder beside path and renames it into place, so that a
    // failed or stopped write leaves an older file whole. A folder, FIFO or device at path is
    // refused. `stopped`, when given, is asked before the picture replaces the file: true leaves
    // the file as it was. False with the reason in error.
    bool write(const std::string& path, std::string& error, bool (*stopped)() = nullptr) const;
    // Whether a picture may be written to path: false, with the reason, for a folder, a FIFO or a
    // device there.
    static bool checkTarget(const std::string& path, std::string& error);

    // Where things are, for whoever reads the picture back.
    static constexpr double labelWidth = 280.0; // the column of row names left of the time axis
    static constexpr double rowHeight = 22.0;
    double pixelsPerSecond() const { return scale; }
    double xOf(uint32_t ms) const { return labelWidth + ms * scale / 1000.0; }
    double rowTop(size_t row) const { return rowsTop + row * rowHeight; }
    double width() const;
    double height() const;
    // The caption's lines (title, summary) and the legend's, broken to fit the picture's width.
    const std::vector<std::string>& titleLines() const { return titleText; }
    const std::vector<std::string>& summaryLines() const { return summaryText; }
    const std::vector<std::string>& legendLines() const { return legendText; }
    // A generous estimate of a text's width at a font size, so that a text said to fit does.
    static double textWidth(const std::string& text, double fontSize);

private:
    void drawWaveform(std::string& out) const;
    void drawGrid(std::string& out) const;
    void drawRowBackgrounds(std::string& out) const;
    // One row per instance: its layer and name, its bars, and a tick per call.
    void drawRows(std::string& out) const;
    void drawRow(std::string& out, size_t r, const char* colour) const;
    void drawBar(std::string& out, const ChartRow& row, const ChartBar& bar, double top,
                 const char* colour) const;
    void drawBarLabels(std::string& out, const ChartRow& row, const ChartBar& bar, double top) const;
    void drawTicks(std::string& out, const ChartRow& row, double top) const;
    void drawCheckpoints(std::string& out) const;

    const TimelineChart& chart;
    const audio::Sound* music;
    std::string title;
    double scale = 12.0; // pixels per second of show
    // The vertical layout, pushed down by a caption of more than one line each.
    double waveTop = 0.0;
    double axisTop = 0.0;
    double checkpointBandTop = 0.0;
    double rowsTop = 0.0;
    std::vector<std::string> titleText;
    std::vector<std::string> summaryText;
    std::vector<std::string> legendText;
};
