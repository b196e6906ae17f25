/*
 * Turns a finished TimelineChart, and the music if there is some, into one SVG picture and puts it
 * in place as a file. The constructor fixes the horizontal scale first, because the picture's
 * width depends on it, then wraps the caption and legend to that width; the number of wrapped
 * lines decides how far down the waveform, axis, checkpoint labels and rows begin. text() reads
 * those stored positions and lets the draw methods append their markup to one string in painting
 * order, so later parts cover earlier ones. Labels and tooltips are built as raw text, measured
 * raw, and escaped with xml() as they enter the markup. write() stages the document in a folder of
 * its own and moves it over the target as its last step.
 */
#include "chart/TimelineSvg.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "audio/Sound.h"
#include "base/FileReader.h"
#include "base/StagingFolder.h"
#include "base/Timestamp.h"

namespace {

// Vertical layout, top to bottom, for a caption of one title line and one summary line.
constexpr double titleY = 24.0;
// The sizes go both into the font-size attributes and into wrap(), so that lines are broken for
// the size they are drawn at.
constexpr double titleSize = 16.0;
constexpr double titleLineHeight = 20.0;
constexpr double subtitleY = 42.0;
constexpr double subtitleSize = 12.0;
constexpr double subtitleLineHeight = 15.0;
// Holds for one title line and one summary line; the constructor adds the height of the extra
// lines to it.
constexpr double firstWaveTop = 54.0;
constexpr double waveHeight = 70.0;
// Space to the right of the chart's end: the last label of a row may run into it, up to 4 pixels
// short of the edge.
constexpr double rightMargin = 110.0;
constexpr double legendSize = 11.0;
constexpr double legendLineHeight = 14.0;
// Covers the first legend line: its baseline stands 26 pixels below the last row, which leaves 18
// below it. Further lines add legendLineHeight each in height().
constexpr double legendHeight = 44.0;
constexpr double captionX = 12.0;
// Bars inside a row.
constexpr double barInset = 2.0;
// With the inset a bar covers 2 to 18 pixels below the row's top. The ticks of drawTicks run from
// 13 to 21, so they stick out 3 pixels below it.
constexpr double barHeight = 16.0;
// A generous width per character of the 11 px labels, so that a label said to fit does.
constexpr double charWidth = 6.3;
// Bold text is wider.
constexpr double boldFactor = 1.12;
// Grid lines closer than this are not drawn: the picture's size does not grow with the bpm.
constexpr double minGridPixels = 2.0;

// Explains the dashes and red outlines of drawBar, the marks of drawTicks and the lines of
// drawCheckpoints; a change of style there needs a change of words here.
const char* const legend =
    "Rows by draw layer (left), then name. A bar: the instance runs (label: instance · class → render "
    "target; "
    "dashed outline: into a framebuffer; red outline: also running on another layer). Ticks below a bar: "
    "method calls. Red marks: a start or stop that does nothing. Dashed lines: checkpoints. Hover for "
    "details.";

// Pixels per second: about 12 for a show of minutes, more for a short one, at most 12 000 pixels.
double scaleFor(uint32_t lengthMs) {
    // A length of 0 counts as 1 ms, which keeps the divisions finite. A 20 s show gets 960 / 20 =
    // 48 pixels per second, a 180 s show gets 12, and a 2000 s show 12000 / 2000 = 6. So below 80
    // s the time axis is 960 pixels long, and above 1000 s it stays at 12 000.
    const double seconds = std::max(lengthMs, 1u) / 1000.0;
    return std::min(std::max(12.0, 960.0 / seconds), 12000.0 / seconds);
}

// Writes a number for an attribute or a label with at most one decimal, and none when it would be
// 0: 12.34 gives "12.3" and 12.0 gives "12". Coordinates are therefore rounded to a tenth of a
// pixel, which keeps the long waveform path short.
std::string num(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string out = text;
    if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0)
        out.resize(out.size() - 2);
    return out;
}

// Text of the script made safe for XML: markup characters escaped, control characters that XML
// cannot hold and bytes that are not UTF-8 replaced, so that any script gives a well-formed file.
std::string xml(const std::string& text) {
    // Works byte by byte on ASCII and by whole sequences above it. Quotes are escaped too, because
    // the result also goes into attribute values such as data-instance.
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            // Newlines must survive: barTooltip() and drawTicks() separate the lines of a tooltip
            // with them.
            case '\n':
            case '\t':
                out += static_cast<char>(c);
                break;
            default:
                // A carriage return, for one, becomes a space here, and so does the delete
                // character.
                out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence of 2 to 4 bytes passes; anything else becomes '?'.
        const size_t length = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        // The length is checked before the following bytes are read, so a sequence cut off by the
        // end of the text does not read past it.
        bool good = length > 0 && i + length <= text.size();
        for (size_t k = 1; good && k < length; ++k)
            good = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (good && length == 3) {
            const unsigned char d = static_cast<unsigned char>(text[i + 1]);
            // For example e0 80 80 is a three-byte spelling of a character that fits in one byte,
            // and ed a0 80 is half of a surrogate pair; neither is a character in UTF-8.
            good = !(c == 0xe0 && d < 0xa0) && !(c == 0xed && d >= 0xa0); // overlong, surrogates
        } else if (good && length == 4) {
            const unsigned char d = static_cast<unsigned char>(text[i + 1]);
            // After f0 a second byte below 0x90 is again an overlong form; after f4 one from 0x90
            // up lies beyond U+10FFFF, the last code point.
            good = !(c == 0xf0 && d < 0x90) && !(c == 0xf4 && d >= 0x90);
        }
        if (good) {
            out.append(text, i, length);
            i += length;
        } else {
            // Skips just the one byte, so that what follows is looked at afresh: a lone c3 before
            // "A" gives "?A" and the letter is kept.
            out += '?';
            ++i;
        }
    }
    return out;
}

std::string timeText(uint32_t ms) {
    return Timestamp(ms).text();
}

// The characters of a UTF-8 text, each with its bytes.
std::vector<std::string> charactersOf(const std::string& text) {
    // A continuation byte (10xxxxxx) joins the character before it, and any other byte opens a new
    // one. When the text begins with a continuation byte there is nothing to join, so it opens an
    // entry as well.
    std::vector<std::string> out;
    for (unsigned char c : text)
        if ((c & 0xc0) != 0x80 || out.empty())
            out.emplace_back(1, static_cast<char>(c));
        else
            out.back() += static_cast<char>(c);
    return out;
}

// The text in lines no wider than `room` at `fontSize`: broken between words, and inside a word
// (a long file name) only when the word alone is too wide.
std::vector<std::string> wrap(const std::string& text, double room, double fontSize, double factor = 1.0) {
    // The factor widens the estimate for bold text, whose letters textWidth() does not know about.
    auto fits = [&](const std::string& line) {
        return TimelineSvg::textWidth(line, fontSize) * factor <= room;
    };
    // Starts with one empty line, so even an empty text gives one. The layout subtracts 1 from the
    // line counts as unsigned numbers and relies on this.
    std::vector<std::string> lines(1);
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        // Two spaces in a row give an empty word here. Joined to a line that has text it adds one
        // more space, so double spaces inside a line are kept.
        const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
        if (fits(joined)) {
            lines.back() = joined;
            continue;
        }
        if (!lines.back().empty())
            lines.emplace_back();
        // The word starts on a fresh line and is filled in character by character; when it fits as
        // a whole the loop adds no break. Going by characters rather than bytes keeps a UTF-8
        // sequence from being split over two lines.
        for (const std::string& character : charactersOf(word)) {
            // A character goes on an empty line even when it is wider than the room, so the loop
            // cannot produce empty lines without end.
            if (!lines.back().empty() && !fits(lines.back() + character))
                lines.emplace_back();
            lines.back() += character;
        }
    }
    return lines;
}

// Lines of a text element, one tspan each, starting at (x, y).
std::string textLines(const std::vector<std::string>& lines, double x, double y, double lineHeight) {
    // Each tspan has its own x and y because SVG text does not break at newlines. The escaping
    // happens here, after the wrapping, so callers pass raw lines and "&" was measured as one
    // character, not as "&amp;".
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out +=
            "<tspan x=\"" + num(x) + "\" y=\"" + num(y + i * lineHeight) + "\">" + xml(lines[i]) + "</tspan>";
    return out;
}

// Light fills that dark text reads on, one per effect class.
const char* const palette[] = {"#9ecae9", "#ffbf86", "#a5dba0", "#f4a6a6", "#c9b3e0", "#d9b99b", "#f7b9dc",
                               "#c7c7c7", "#dfe08a", "#8fdbe3", "#ffd98a", "#b7c4f2", "#e6c3a1", "#bfe6c8"};

// The smallest step of the list at least minPixels wide on the picture.
double stepFor(const std::vector<double>& stepsMs, double scale, double minPixels) {
    // The steps must be in ascending order and the list not empty. At 12 pixels per second and at
    // least 70 pixels, 5000 ms gives 60 and is passed over, 10000 ms gives 120 and is taken. When
    // even the last step is too narrow it is used all the same.
    for (double step : stepsMs)
        if (step * scale / 1000.0 >= minPixels)
            return step;
    return stepsMs.back();
}

// The line under the title: the show's end, its beat and what the picture holds.
std::string summaryOf(const TimelineChart& chart) {
    std::string summary =
        Timestamp(chart.showEnd).text() + (chart.hasStop ? " (stop)" : " (no stop in the system block)");
    // A bar is four beats, so it lasts 4 * 60 / bpm = 240 / bpm seconds: 2 s at 120 BPM. The grid
    // of drawGrid() makes the same choice between bars and seconds by testing bpm, so the two must
    // stay in step.
    summary += chart.bpm > 0.0f ? " · " + num(chart.bpm) + " BPM, one bar = " + num(240.0 / chart.bpm) + " s"
               : chart.bpmProblem.empty() ? " · no bpm in the sound block: grid in seconds"
                                          : " · " + chart.bpmProblem + ": grid in seconds";
    summary += " · " + std::to_string(chart.rows.size()) + " effect instances · " +
               std::to_string(chart.eventCount) + " events · " + std::to_string(chart.checkpoints.size()) +
               " checkpoints";
    return summary;
}

// A fill per effect class, the classes in name order.
std::map<std::string, const char*> classColours(const TimelineChart& chart) {
    // The set puts each class in once and sorts by name, so the colours do not depend on the order
    // of the rows. A new class shifts the colours of those after it in the alphabet.
    std::set<std::string> classes;
    for (const ChartRow& row : chart.rows)
        classes.insert(row.className);
    std::map<std::string, const char*> colours;
    size_t index = 0;
    for (const std::string& name : classes)
        colours[name] = palette[index++ % (sizeof palette / sizeof palette[0])];
    // With 14 fills the 15th class takes the first one again, so a colour alone does not identify
    // a class; labels and tooltips name it.
    return colours;
}

// What a bar's tooltip says: the instance, its layer and span, its targets and how it ends.
std::string barTooltip(const ChartRow& row, const ChartBar& bar) {
    // The result is raw text that drawBar() escapes. The duration is an unsigned difference, so a
    // bar's end must not lie before its start.
    std::string tip = row.instance + " · " + row.className + "\nlayer " + std::to_string(bar.layer) + ", " +
                      timeText(bar.from) + " to " + timeText(bar.to) + " (" +
                      num((bar.to - bar.from) / 1000.0) + " s)\ninto " + bar.target;
    for (const ChartRetarget& change : bar.retargets)
        tip += "\nfrom " + timeText(change.time) + " into " + change.target;
    if (bar.end == BarEnd::ShowEnd)
        tip += "\nnever stopped: runs to the show's end";
    else if (bar.end == BarEnd::StartedAgain)
        tip += "\nstarted again on its layer at " + timeText(bar.to);
    if (bar.drawnTwice)
        tip += "\nalso running on another layer at the same time: drawn twice a frame";
    return tip;
}

// The labels a piece of a bar may carry, longest first: the first piece names the instance, the
// later ones (after a change of render target) only the new target.
std::vector<std::string> pieceLabels(const ChartRow& row, const ChartBar& bar, bool first,
                                     const std::string& target) {
    const std::string arrow = "→ " + target;
    if (!first)
        return {arrow};
    // Noted when the bar runs on another layer than the one its row is grouped under, such as a
    // bar on layer 5 in a row of layer 2, where the number at the left would mislead.
    const std::string layerNote = bar.layer != row.layer ? " (layer " + std::to_string(bar.layer) + ")" : "";
    return {row.instance + " · " + row.className + layerNote + " " + arrow,
            row.instance + layerNote + " " + arrow, row.instance + " " + arrow, arrow};
}

} // namespace

// The order matters: width() needs the scale, the wrapping needs the width, and the vertical
// positions need the line counts. The parameter title has been moved from, so the body reads
// this->title.
TimelineSvg::TimelineSvg(const TimelineChart& chart, const audio::Sound* music, std::string title)
    : chart(chart), music(music), title(std::move(title)), scale(scaleFor(chart.length)) {
    const double room = width() - 2.0 * captionX;
    titleText = wrap(this->title, room, titleSize, boldFactor);
    summaryText = wrap(summaryOf(chart), room, subtitleSize);
    legendText = wrap(legend, room, legendSize);
    const double down =
        (titleText.size() - 1) * titleLineHeight + (summaryText.size() - 1) * subtitleLineHeight;
    // With one line each the waveform starts at 54, the axis at 124, the checkpoint labels at 156
    // and the rows at 186. A title of two lines moves them all down by 20, to 74, 144, 176 and
    // 206.
    waveTop = firstWaveTop + down;
    axisTop = waveTop + waveHeight;
    checkpointBandTop = axisTop + 32.0;
    rowsTop = checkpointBandTop + 30.0;
}

double TimelineSvg::textWidth(const std::string& text, double fontSize) {
    size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xc0) != 0x80;
    return characters * charWidth * fontSize / 11.0;
}

double TimelineSvg::width() const {
    return std::ceil(xOf(chart.length) + rightMargin);
}

// Uses the wrapped legend, so it gives the full height only once the constructor has filled
// legendText.
double TimelineSvg::height() const {
    return std::ceil(rowTop(chart.rows.size()) + legendHeight + (legendText.size() - 1) * legendLineHeight);
}

// Changes nothing in the object, so each call builds the whole document anew.
std::string TimelineSvg::text() const {
    std::string out;
    out.reserve(256 * 1024);
    const std::string w = num(width()), h = num(height());
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox has the size of the picture, so one unit in the drawing code is one pixel at
    // natural size.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n";
    out += "<rect class=\"background\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h +
           "\" fill=\"#ffffff\"/>\n";

    out += "<text class=\"title\" font-size=\"" + num(titleSize) + "\" font-weight=\"bold\">" +
           textLines(titleText, captionX, titleY, titleLineHeight) + "</text>\n";
    const double subtitleTop = subtitleY + (titleText.size() - 1) * titleLineHeight;
    out += "<text class=\"summary\" font-size=\"" + num(subtitleSize) + "\" fill=\"#555\">" +
           textLines(summaryText, captionX, subtitleTop, subtitleLineHeight) + "</text>\n";

    // SVG paints in document order. The row backgrounds are opaque and must come before the grid;
    // the checkpoint lines come after the opaque music panel to show on it; the rows come last so
    // that bars and labels lie over the lines.
    drawRowBackgrounds(out);
    drawGrid(out);
    drawWaveform(out);
    drawCheckpoints(out);
    drawRows(out);

    const double legendY = rowTop(chart.rows.size()) + 26.0;
    out += "<text class=\"legend\" font-size=\"" + num(legendSize) + "\" fill=\"#555\">" +
           textLines(legendText, captionX, legendY, legendLineHeight) + "</text>\n";
    out += "</svg>\n";
    return out;
}

// Draws the panel even without music, so the layout stays the same. The curve is one closed shape
// made of the lowest and highest sample of each pixel column.
void TimelineSvg::drawWaveform(std::string& out) const {
    const double middle = waveTop + waveHeight / 2.0;
    out += "<g class=\"music\">\n";
    out += "<rect x=\"" + num(labelWidth) + "\" y=\"" + num(waveTop) + "\" width=\"" +
           num(xOf(chart.length) - labelWidth) + "\" height=\"" + num(waveHeight) + "\" fill=\"#f3f5f9\"/>\n";
    out += "<text x=\"12\" y=\"" + num(middle + 4.0) + "\" font-size=\"12\" fill=\"#555\">music" +
           std::string(music ? "" : " (none)") + "</text>\n";
    if (music && music->frames() > 0 && music->channels() > 0) {
        const uint64_t frames = music->frames();
        const int channels = music->channels();
        // One column per pixel: 44100 Hz at 12 pixels per second puts 3675 frames into each.
        // Rounding up the number of columns keeps the last, partly filled one.
        const double framesPerPixel = music->sampleRate() / scale;
        const size_t columns = static_cast<size_t>(std::ceil(frames / framesPerPixel));
        std::vector<float> low(columns, 0.0f), high(columns, 0.0f);
        // Starts just above 0, so that silent music does not divide by zero below and gives a flat
        // line.
        float peak = 1e-6f;
        const float* samples = music->data();
        for (size_t c = 0; c < columns; ++c) {
            const uint64_t first = static_cast<uint64_t>(c * framesPerPixel);
            // One frame more than the column's share, so that neighbouring columns overlap and
            // rounding leaves no frame out; the minimum keeps the last column inside the samples.
            const uint64_t last =
                std::min<uint64_t>(frames, static_cast<uint64_t>((c + 1) * framesPerPixel) + 1);
            // Both start at 0, so each column's span touches the middle line even where the
            // samples lie on one side of it.
            float lo = 0.0f, hi = 0.0f;
            for (uint64_t f = first; f < last; ++f) {
                float sum = 0.0f;
                for (int k = 0; k < channels; ++k)
                    sum += samples[f * channels + k];
                // The samples of a frame lie side by side, one per channel; their mean is drawn,
                // so channels of opposite sign cancel out.
                const float v = sum / channels;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            low[c] = lo;
            high[c] = hi;
            peak = std::max({peak, -lo, hi});
        }
        // Scaled to the loudest moment, so that a quiet mix still shows its shape.
        const double half = waveHeight / 2.0 - 3.0;
        // Runs along the upper edge from left to right, then back along the lower edge, and
        // closes. Since y grows downwards, positive samples are subtracted from the middle.
        std::string path = "M" + num(labelWidth) + "," + num(middle);
        for (size_t c = 0; c < columns; ++c)
            path += " L" + num(labelWidth + c + 0.5) + "," + num(middle - high[c] / peak * half);
        for (size_t c = columns; c-- > 0;)
            path += " L" + num(labelWidth + c + 0.5) + "," + num(middle - low[c] / peak * half);
        path += " Z";
        out += "<path class=\"waveform\" d=\"" + path + "\" fill=\"#5a6f9a\"><title>the music, " +
               timeText(music->lengthMs()) + " long, scaled to its loudest moment</title></path>\n";
    }
    out += "</g>\n";
}

// Draws the time lines from the top of the waveform to the bottom of the last row: beats and bars
// when the chart has a tempo, round time steps otherwise. Both kinds count from time 0, not from
// the start position.
void TimelineSvg::drawGrid(std::string& out) const {
    const double top = waveTop;
    const double bottom = rowTop(chart.rows.size());
    const double end = xOf(chart.length);
    auto line = [&](double x, const char* colour, double strokeWidth, const char* cls) {
        out += "<line class=\"" + std::string(cls) + "\" x1=\"" + num(x) + "\" y1=\"" + num(top) +
               "\" x2=\"" + num(x) + "\" y2=\"" + num(bottom) + "\" stroke=\"" + colour +
               "\" stroke-width=\"" + num(strokeWidth) + "\"/>\n";
    };
    out += "<g class=\"grid\">\n";
    // Before the start position and after the show's end nothing plays: shaded.
    if (chart.startPosition > 0)
        out += "<rect x=\"" + num(labelWidth) + "\" y=\"" + num(top) + "\" width=\"" +
               num(xOf(chart.startPosition) - labelWidth) + "\" height=\"" + num(bottom - top) +
               "\" fill=\"#000\" fill-opacity=\"0.05\"><title>before the start position " +
               timeText(chart.startPosition) + "</title></rect>\n";
    // The chart is longer than the show when events or music lie beyond its end.
    if (chart.length > chart.showEnd)
        out += "<rect x=\"" + num(xOf(chart.showEnd)) + "\" y=\"" + num(top) + "\" width=\"" +
               num(end - xOf(chart.showEnd)) + "\" height=\"" + num(bottom - top) +
               "\" fill=\"#000\" fill-opacity=\"0.08\"><title>after the show's end: never "
               "played</title></rect>\n";

    if (chart.bpm > 0.0f) {
        // At 120 BPM a beat is 500 ms and a bar 2000 ms; at 12 pixels per second that bar is 24
        // pixels wide, so its beats stand 6 apart and are drawn.
        const double beat = 60000.0 / chart.bpm;
        const double bar = 4.0 * beat;
        const double barPixels = bar * scale / 1000.0;
        // Beats when they stand 4 pixels apart; else a line every 1, 2, 4, ... bars, the lines at
        // least minGridPixels apart, and bar numbers every 1, 2, 4, ... bars, at least 70 pixels apart.
        const bool beats = barPixels >= 16.0;
        // Powers of two, worked out in doubles: a tempo far beyond sense still ends.
        auto barsFor = [barPixels](double minPixels) {
            // Rounds the number of bars needed up to a power of two, and to at least 1. With bars
            // of 24 pixels, 70 / 24 is about 2.9 and gives 4, so bars 1, 5, 9 and so on are
            // labelled, 96 pixels apart.
            return std::max(1.0, std::exp2(std::ceil(std::log2(minPixels / barPixels))));
        };
        const double barsPerLine = barsFor(minGridPixels);
        // Both values are powers of two and this one is not the smaller, so it is a multiple of
        // barsPerLine: each labelled bar falls on a drawn line, and the fmod test below is exact.
        const double every = std::max(barsPerLine, barsFor(70.0));
        const double lineMs = beats ? beat : barsPerLine * bar;
        const long lines = static_cast<long>(std::floor(chart.length / lineMs));
        for (long i = 0; i <= lines; ++i) {
            // Worked out from the index each time rather than added up, so rounding does not build
            // up: at 140 BPM a beat is 428.57 ms, and the seventh still falls on 3000.
            const uint32_t ms = static_cast<uint32_t>(std::lround(i * lineMs));
            if (beats && i % 4 != 0) {
                line(xOf(ms), "#eef0f3", 1.0, "beat");
                continue;
            }
            // Beat lines come four to a bar, while without beats each line stands for barsPerLine
            // bars. The index counts from 0 and the label adds 1, so time 0 is bar 1.
            const double barIndex = beats ? static_cast<double>(i / 4) : i * barsPerLine;
            const bool labelled = std::fmod(barIndex, every) == 0.0;
            line(xOf(ms), labelled ? "#c3c8d0" : "#e0e3e8", 1.0, "bar");
            if (labelled) {
                out += "<text x=\"" + num(xOf(ms) + 2.0) + "\" y=\"" + num(axisTop + 13.0) +
                       "\" font-size=\"10\" fill=\"#333\">bar " + num(barIndex + 1) + "</text>\n";
                out += "<text x=\"" + num(xOf(ms) + 2.0) + "\" y=\"" + num(axisTop + 25.0) +
                       "\" font-size=\"9\" fill=\"#777\">" + timeText(ms) + "</text>\n";
            }
        }
    } else {
        // Whole milliseconds in ascending order, as stepFor() needs. At 12 pixels per second the
        // lines come every 500 ms, 6 pixels apart, and the labels every 10000 ms, 120 pixels
        // apart.
        const std::vector<double> steps = {100,   200,   500,   1000,  2000,   5000,
                                           10000, 15000, 30000, 60000, 120000, 300000};
        const double minor = stepFor(steps, scale, 6.0);
        const double major = stepFor(steps, scale, 70.0);
        const long count = static_cast<long>(std::floor(chart.length / minor));
        for (long i = 0; i <= count; ++i) {
            const uint32_t ms = static_cast<uint32_t>(std::lround(i * minor));
            const bool labelled = std::fmod(ms, major) == 0.0;
            line(xOf(ms), labelled ? "#c3c8d0" : "#eceef2", 1.0, "second");
            if (labelled)
                out += "<text x=\"" + num(xOf(ms) + 2.0) + "\" y=\"" + num(axisTop + 13.0) +
                       "\" font-size=\"10\" fill=\"#333\">" + timeText(ms) + "</text>\n";
        }
    }
    // The show's end.
    const double stopX = xOf(chart.showEnd);
    // Comes after the grid lines, so that it lies over a beat or bar line at the same place.
    line(stopX, "#333", 1.5, "end");
    out += "<text x=\"" + num(stopX + 3.0) + "\" y=\"" + num(waveTop + 10.0) +
           "\" font-size=\"10\" fill=\"#333\">" + std::string(chart.hasStop ? "stop " : "end ") +
           timeText(chart.showEnd) + "</text>\n";
    if (chart.startPosition > 0) {
        line(xOf(chart.startPosition), "#2a7", 1.5, "start");
        out += "<text x=\"" + num(xOf(chart.startPosition) + 3.0) + "\" y=\"" + num(waveTop + 10.0) +
               "\" font-size=\"10\" fill=\"#2a7\">start " + timeText(chart.startPosition) + "</text>\n";
    }
    out += "</g>\n";
}

void TimelineSvg::drawCheckpoints(std::string& out) const {
    out += "<g class=\"checkpoints\">\n";
    // Two lines of labels: a label goes on the first line where it does not run into the last one.
    double lineEnd[2] = {-1e9, -1e9};
    for (uint32_t time : chart.checkpoints) {
        const double x = xOf(time);
        const std::string label = timeText(time);
        int lane = x >= lineEnd[0] ? 0 : x >= lineEnd[1] ? 1 : 0;
        lineEnd[lane] = x + textWidth(label, 11.0) + 8.0;
        out += "<g class=\"checkpoint\" data-time=\"" + std::to_string(time) + "\"><title>Checkpoint " +
               label + "</title>";
        out += "<line x1=\"" + num(x) + "\" y1=\"" + num(waveTop) + "\" x2=\"" + num(x) + "\" y2=\"" +
               num(rowTop(chart.rows.size())) +
               "\" stroke=\"#c2185b\" stroke-width=\"1.2\" stroke-dasharray=\"5 3\"/>";
        out += "<text x=\"" + num(x + 3.0) + "\" y=\"" + num(checkpointBandTop + 11.0 + lane * 13.0) +
               "\" font-size=\"10\" font-weight=\"bold\" fill=\"#c2185b\">" + label + "</text></g>\n";
    }
    out += "</g>\n";
}

void TimelineSvg::drawRowBackgrounds(std::string& out) const {
    // Each layer's rows on one band, the bands alternating, a line above each.
    const std::string fullWidth = num(width());
    out += "<g class=\"layers\">\n";
    int group = -1;
    for (size_t r = 0; r < chart.rows.size(); ++r) {
        // Compares with the row before, so it relies on the rows of a layer standing together.
        // drawRow() makes the same test to decide where the layer number goes.
        const bool newGroup = r == 0 || chart.rows[r].layer != chart.rows[r - 1].layer;
        group += newGroup ? 1 : 0;
        const double top = rowTop(r);
        // The shade follows the count of groups, not the layer number: layers 0, 2 and 4 still
        // alternate.
        out += "<rect x=\"0\" y=\"" + num(top) + "\" width=\"" + fullWidth + "\" height=\"" + num(rowHeight) +
               "\" fill=\"" + (group % 2 ? "#f5f7fa" : "#ffffff") + "\"/>\n";
        if (newGroup)
            out += "<line x1=\"0\" y1=\"" + num(top) + "\" x2=\"" + fullWidth + "\" y2=\"" + num(top) +
                   "\" stroke=\"#c8ccd4\"/>\n";
    }
    out += "</g>\n";
}

void TimelineSvg::drawRows(std::string& out) const {
    const std::map<std::string, const char*> colours = classColours(chart);
    out += "<text x=\"12\" y=\"" + num(rowsTop - 6.0) +
           "\" font-size=\"10\" fill=\"#777\">layer  instance · class</text>\n";
    out += "<g class=\"rows\">\n";
    // The lookup with at() cannot fail, since classColours() took its names from these same rows.
    for (size_t r = 0; r < chart.rows.size(); ++r)
        drawRow(out, r, colours.at(chart.rows[r].className));
    out += "</g>\n";
}

void TimelineSvg::drawRow(std::string& out, size_t r, const char* colour) const {
    const ChartRow& row = chart.rows[r];
    const double top = rowTop(r);
    const bool newGroup = r == 0 || row.layer != chart.rows[r - 1].layer;
    out += "<g class=\"row\" data-instance=\"" + xml(row.instance) + "\" data-class=\"" + xml(row.className) +
           "\" data-layer=\"" + std::to_string(row.layer) + "\">\n";
    // The layer number stands once per group, on its first row, set flush right at x 34 so that it
    // ends before the name at 44. Layer -1, never started, shows a dash.
    if (newGroup) {
        out += "<text x=\"34\" y=\"" + num(top + 15.0) +
               "\" font-size=\"11\" fill=\"#666\" text-anchor=\"end\">" +
               (row.layer < 0 ? std::string("–") : std::to_string(row.layer)) + "</text>\n";
    }
    out += "<text x=\"44\" y=\"" + num(top + 15.0) + "\" font-size=\"12\"><tspan font-weight=\"bold\">" +
           xml(row.instance) + "</tspan><tspan dx=\"6\" fill=\"#666\" font-size=\"11\">" +
           xml(row.className) + (row.layer < 0 ? " (never started)" : "") + "</tspan></text>\n";
    // Bars first, ticks after them: the ticks overlap the lower edge of the bars and would be
    // hidden the other way round.
    for (const ChartBar& bar : row.bars)
        drawBar(out, row, bar, top, colour);
    drawTicks(out, row, top);
    out += "</g>\n";
}

void TimelineSvg::drawBar(std::string& out, const ChartRow& row, const ChartBar& bar, double top,
                          const char* colour) const {
    const double x0 = xOf(bar.from);
    // At least one pixel wide, so that a bar of no length or a very short one stays visible: 50 ms
    // at 12 pixels per second would be 0.6. The data attributes keep the true times.
    const double x1 = std::max(xOf(bar.to), x0 + 1.0);
    // The title is the first child of the group, so the tooltip appears over the labels as well as
    // over the bar.
    out += "<g class=\"bar\" data-from=\"" + std::to_string(bar.from) + "\" data-to=\"" +
           std::to_string(bar.to) + "\" data-layer=\"" + std::to_string(bar.layer) + "\" data-target=\"" +
           xml(bar.target) + "\"><title>" + xml(barTooltip(row, bar)) + "</title>";
    // The dashes go by the target the bar starts with; later changes of target show in the labels
    // and the tooltip.
    out += "<rect x=\"" + num(x0) + "\" y=\"" + num(top + barInset) + "\" width=\"" + num(x1 - x0) +
           "\" height=\"" + num(barHeight) + "\" rx=\"3\" fill=\"" + colour + "\" stroke=\"" +
           (bar.drawnTwice ? "#d32f2f" : "#4a4f58") + "\" stroke-width=\"" + (bar.drawnTwice ? "2" : "1") +
           "\"" + (bar.target != "screen" ? " stroke-dasharray=\"4 2\"" : "") + "/>";
    drawBarLabels(out, row, bar, top);
    out += "</g>\n";
}

void TimelineSvg::drawBarLabels(std::string& out, const ChartRow& row, const ChartBar& bar,
                                double top) const {
    // A label may run on past its bar until the next bar of the row begins.
    double room = xOf(chart.length) + rightMargin - 4.0;
    // Of bars that start at the same moment, the one later in the vector keeps its label; the
    // earlier one gets no room at all. The comparison of addresses is valid because drawRow()
    // passes elements of row.bars itself, so a copy must not be passed here.
    for (const ChartBar& other : row.bars)
        if (other.from > bar.from || (other.from == bar.from && &other > &bar))
            room = std::min(room, xOf(other.from));
    // The label of each piece between target changes, as long as it fits before the next.
    std::vector<std::pair<uint32_t, std::string>> pieces = {{bar.from, bar.target}};
    for (const ChartRetarget& change : bar.retargets)
        pieces.emplace_back(change.time, change.target);
    // A change of target ends the room of the piece before it; the last piece may use what is left
    // up to the next bar.
    for (size_t p = 0; p < pieces.size(); ++p) {
        const double px = xOf(pieces[p].first) + 4.0;
        const double limit = p + 1 < pieces.size() ? xOf(pieces[p + 1].first) : room;
        // Takes the first label that fits, from long to short, and draws none when even the arrow
        // with the target is too wide. With a change of target 5 s later at 12 pixels per second
        // there are 60 - 4 - 2 = 54 pixels, enough for eight characters.
        for (const std::string& label : pieceLabels(row, bar, p == 0, pieces[p].second))
            if (px + textWidth(label, 11.0) <= limit - 2.0) {
                out += "<text x=\"" + num(px) + "\" y=\"" + num(top + 14.0) +
                       "\" font-size=\"11\" fill=\"#1a1a1a\">" + xml(label) + "</text>";
                break;
            }
    }
}

void TimelineSvg::drawTicks(std::string& out, const ChartRow& row, double top) const {
    // Calls at the same moment share one tick; the tooltip lists them in firing order.
    std::map<std::pair<uint32_t, bool>, std::string> ticks;
    for (const ChartMark& mark : row.marks) {
        // The key holds the problem flag too, so a refused start and a call at the same moment get
        // a mark each. The map sorts by time with calls before problems, which paints the red mark
        // over the tick.
        std::string& text = ticks[{mark.time, mark.problem}];
        // The text is empty just for a new entry, so the time heads the tooltip once and each
        // further mark adds a line.
        text += (text.empty() ? timeText(mark.time) + "\n" : "\n") + mark.text;
    }
    for (const auto& [key, text] : ticks) {
        const double x = xOf(key.first);
        if (key.second)
            out += "<rect class=\"problem\" data-time=\"" + std::to_string(key.first) + "\" x=\"" +
                   num(x - 2.0) + "\" y=\"" + num(top + 1.0) + "\" width=\"4\" height=\"" +
                   num(rowHeight - 2.0) + "\" fill=\"#d32f2f\"><title>" + xml(text) + "</title></rect>\n";
        else
            out += "<rect class=\"tick\" data-time=\"" + std::to_string(key.first) + "\" x=\"" +
                   num(x - 1.0) + "\" y=\"" + num(top + 13.0) +
                   "\" width=\"2\" height=\"8\" fill=\"#263238\">"
                   "<title>" +
                   xml(text) + "</title></rect>\n";
    }
}

// Needs no chart, so it can be called before one is built. The error text is set on failure and
// left alone otherwise.
bool TimelineSvg::checkTarget(const std::string& path, std::string& error) {
    // The picture is renamed over the target: only a file may stand there.
    const std::string problem = fileTypeProblem(path);
    if (problem.empty())
        return true;
    error = "cannot write the timeline picture " + path + " (it " + problem + ")";
    return false;
}

// Returns false with the reason in error at the first step that fails. The target itself is not
// touched before the final move, so a failure while the document is built or staged leaves an
// earlier picture as it was.
bool TimelineSvg::write(const std::string& path, std::string& error, bool (*stopped)()) const {
    auto fail = [&](const std::string& why) {
        error = "cannot write the timeline picture " + path + " (" + why + ")";
        return false;
    };
    if (!checkTarget(path, error))
        return false;
    StagingFolder staging;
    std::string why;
    // The staging folder is asked for in the target's own folder, since a rename works only within
    // one file system.
    if (!staging.create(StagingFolder::folderOf(path), why))
        return fail(why);
    {
        std::ofstream file(staging.file("timeline.svg"), std::ios::binary | std::ios::trunc);
        const std::string document = text();
        file.write(document.data(), static_cast<std::streamsize>(document.size()));
        // Closed before the check, because buffered data may be written only now. A failed open or
        // write leaves the stream in a failed state, so the one test below covers opening, writing
        // and closing.
        file.close();
        if (!file)
            return fail(std::strerror(errno));
    }
    // Asked after the document has been built and staged, which takes the time, and before the
    // move. The callback may be null, which means that nothing can stop the writing.
    if (stopped && stopped()) {
        error = "the timeline picture " + path + " is not written: stopped";
        return false;
    }
    // Must stay after the block above, whose end guarantees that the stream is closed and the
    // document's memory released.
    if (!staging.moveOut({{"timeline.svg", path}}, why))
        return fail(why);
    return true;
}
