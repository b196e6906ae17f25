#include "rehearsal/RehearsalOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "assets/BitmapFont.h"
#include "base/TextUtils.h"
#include "rehearsal/RehearsalKeys.h"
#include "rehearsal/RehearsalTitle.h"
#include "script/Tempo.h"

namespace {

// More running effects than this are summed up in one line, so the panel stays on the window.
constexpr size_t kMostListed = 20;
// Window height per glyph pixel: text one pixel a glyph pixel up to 360 rows, two up to 720, ...
constexpr int kRowsPerScale = 360;
// The graph's width in glyph pixels: a column for every 25 ms of its span.
constexpr int kGraphWidth = 200;
constexpr int kGraphHeight = RehearsalOverlay::graphHeight;

// How far over the target a frame may end and still count as on it.
constexpr double kOnTargetMs = 1.0;

constexpr CanvasColor kPanel{0.0f, 0.0f, 0.0f, 0.65f};
constexpr CanvasColor kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr CanvasColor kHeading{1.0f, 0.85f, 0.3f, 1.0f};
constexpr CanvasColor kGraphBack{0.2f, 0.2f, 0.2f, 0.8f};
constexpr CanvasColor kInTime{0.3f, 0.9f, 0.4f, 1.0f};
constexpr CanvasColor kLate{1.0f, 0.3f, 0.25f, 1.0f};
constexpr CanvasColor kTargetLine{1.0f, 0.85f, 0.3f, 1.0f};

std::string milliseconds(double ms, bool unit = true) {
    char text[32];
    std::snprintf(text, sizeof text, unit ? "%.1f ms" : "%.1f", ms);
    return text;
}

} // namespace

bool missesFrameTarget(double frameMs, double targetMs) {
    return frameMs > targetMs + kOnTargetMs;
}

std::string barBeatText(uint32_t time, const std::string& bpm) {
    const double beatsPerMinute = Tempo::beatsPerMinute(bpm);
    if (beatsPerMinute <= 0.0)
        return "no bpm";
    const auto beats = static_cast<uint64_t>(std::floor(time * beatsPerMinute / 60000.0));
    return "bar " + std::to_string(beats / 4 + 1) + "." + std::to_string(beats % 4 + 1);
}

std::vector<std::string> overlayLines(const OverlayFacts& f, double medianFrameMs, double targetMs,
                                      double topMs) {
    std::vector<std::string> lines;
    lines.push_back(stampText(f.time) + "  " + barBeatText(f.time, f.bpm) + (f.paused ? "  (paused)" : ""));
    lines.push_back("nearest checkpoint " + stampText(nearestCheckpoint(f.time, f.checkpoints)));
    lines.push_back(f.looping ? "loop " + stampText(f.loopFrom) + " to " + stampText(f.loopTo)
                              : std::string("no loop (L loops)"));
    lines.push_back("scale " + floatToString(f.scale));
    lines.push_back("running effects: " + std::to_string(f.running.size()));
    for (size_t i = 0; i < f.running.size() && i < kMostListed; ++i) {
        const OverlayFacts::Running& r = f.running[i];
        lines.push_back(padLeft(std::to_string(r.layer), 3) + " " + r.name + " " + r.className + " -> " +
                        r.target);
    }
    if (f.running.size() > kMostListed)
        lines.push_back("and " + std::to_string(f.running.size() - kMostListed) + " more");
    lines.push_back("frame times " + std::to_string(RehearsalOverlay::graphSpanMs / 1000) + " s: median " +
                    milliseconds(medianFrameMs, false) + ", target " + milliseconds(targetMs, false) +
                    ", top " + milliseconds(topMs));
    return lines;
}

void RehearsalOverlay::recordFrame(uint32_t ticks, double ms) {
    frames.push_back({ticks, static_cast<float>(ms)});
    while (!frames.empty() && ticks - frames.front().ticks > graphSpanMs)
        frames.pop_front();
}

double RehearsalOverlay::medianFrameMs() const {
    if (frames.empty())
        return 0.0;
    std::vector<float> times;
    times.reserve(frames.size());
    for (const Frame& f : frames)
        times.push_back(f.ms);
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

double RehearsalOverlay::graphTopMs(double targetMs) const {
    double top = 2.0 * targetMs;
    for (const Frame& f : frames)
        top = std::max(top, static_cast<double>(f.ms));
    return top;
}

int RehearsalOverlay::scaleFor(int height) {
    return std::max(1, height / kRowsPerScale);
}

void RehearsalOverlay::draw(const OverlayFacts& facts, int width, int height, double targetMs) {
    if (!visible || width <= 0 || height <= 0)
        return;
    paint(facts, targetMs);
    canvas.draw(scaleFor(height), width, height);
}

void RehearsalOverlay::paint(const OverlayFacts& facts, double targetMs) {
    constexpr int margin = 6;
    constexpr int pad = 2;
    constexpr int line = BitmapFont::lineHeight;
    const double topMs = graphTopMs(targetMs);
    const std::vector<std::string> lines = overlayLines(facts, medianFrameMs(), targetMs, topMs);

    // The graph sits under the lines.
    const int gx = margin + pad;
    const int gy = margin + pad + static_cast<int>(lines.size()) * line + 1;
    int right = gx + kGraphWidth + pad;
    for (const std::string& text : lines)
        right = std::max(right, margin + BitmapFont::textWidth(text) + 2 * pad);
    canvas.reset(right, gy + kGraphHeight + pad);
    // A backing, shown over the window with whatever is painted on it.
    const auto panel = [this](int x0, int y0, int x1, int y1, CanvasColor color) {
        canvas.fill(x0, y0, x1, y1, color);
        canvas.show(x0, y0, x1, y1);
    };

    // A backing behind each line rather than one panel: every drawn pixel costs, and the lines are
    // mostly much shorter than the longest.
    int y = margin;
    for (size_t i = 0; i < lines.size(); ++i, y += line) {
        const int top = i == 0 ? margin : y + pad;
        panel(margin, top, margin + BitmapFont::textWidth(lines[i]) + 2 * pad, y + pad + line, kPanel);
        canvas.text(margin + pad, y + pad, lines[i], i == 0 ? kHeading : kText);
    }

    // The graph: time runs left to right over the last graphSpanMs; a column shows the slowest
    // frame that lasted into it, as high as its time; the top stands for twice the target or the
    // slowest frame.
    panel(gx - pad, gy - 1, gx + kGraphWidth + pad, gy + kGraphHeight + pad, kGraphBack);
    if (!frames.empty() && topMs > 0.0) {
        std::array<float, kGraphWidth> slowest{};
        const uint32_t now = frames.back().ticks;
        const double perMs = static_cast<double>(kGraphWidth) / graphSpanMs;
        for (const Frame& f : frames) {
            const double end = kGraphWidth - (now - f.ticks) * perMs;
            const int last = std::min(kGraphWidth - 1, static_cast<int>(std::ceil(end)) - 1);
            // At least the column the frame ended in, however short it was.
            const int first = std::max(0, std::min(last, static_cast<int>(std::floor(end - f.ms * perMs))));
            for (int column = first; column <= last; ++column)
                slowest[static_cast<size_t>(column)] = std::max(slowest[static_cast<size_t>(column)], f.ms);
        }
        for (int column = 0; column < kGraphWidth; ++column) {
            const float ms = slowest[static_cast<size_t>(column)];
            const int height = static_cast<int>(std::lround(std::min(1.0, ms / topMs) * kGraphHeight));
            if (height > 0)
                canvas.fill(gx + column, gy + kGraphHeight - height, gx + column + 1, gy + kGraphHeight,
                            missesFrameTarget(ms, targetMs) ? kLate : kInTime);
        }
    }
    const int targetY = gy + static_cast<int>(std::floor(kGraphHeight * (1.0 - targetMs / topMs)));
    canvas.fill(gx, targetY, gx + kGraphWidth, targetY + 1, kTargetLine);
}
