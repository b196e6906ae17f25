#include "core/RehearsalOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/TextUtils.h"
#include "core/RehearsalKeys.h"
#include "core/RehearsalTitle.h"

namespace {

// More running effects than this are summed up in one line, so the panel stays on the window.
constexpr size_t kMostListed = 20;
// Window height per glyph pixel: text one pixel a glyph pixel up to 360 rows, two up to 720, ...
constexpr int kRowsPerScale = 360;
// The graph in glyph pixels; its top stands for twice the target.
constexpr int kGraphWidth = 200;
constexpr int kGraphHeight = 40;

constexpr QuadColor kPanel{0.0f, 0.0f, 0.0f, 0.65f};
constexpr QuadColor kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr QuadColor kHeading{1.0f, 0.85f, 0.3f, 1.0f};
constexpr QuadColor kGraphBack{0.2f, 0.2f, 0.2f, 0.8f};
constexpr QuadColor kInTime{0.3f, 0.9f, 0.4f, 1.0f};
constexpr QuadColor kLate{1.0f, 0.3f, 0.25f, 1.0f};
constexpr QuadColor kTargetLine{1.0f, 0.85f, 0.3f, 1.0f};

std::string milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

} // namespace

std::string barBeatText(uint32_t time, const std::string& bpm) {
    const double beatsPerMinute = std::strtod(bpm.c_str(), nullptr);
    if (!(beatsPerMinute > 0.0) || !std::isfinite(beatsPerMinute))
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
        lines.push_back("  " + padLeft(std::to_string(r.layer), 3) + " " + r.name + " " + r.className +
                        " -> " + r.target);
    }
    if (f.running.size() > kMostListed)
        lines.push_back("  and " + std::to_string(f.running.size() - kMostListed) + " more");
    lines.push_back("frame times, last " + std::to_string(RehearsalOverlay::graphSpanMs / 1000) +
                    " s: median " + milliseconds(medianFrameMs) + ", target " + milliseconds(targetMs) +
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

void RehearsalOverlay::draw(const OverlayFacts& facts, int width, int height, double targetMs) {
    if (!visible || width <= 0 || height <= 0)
        return;
    const int s = std::max(1, height / kRowsPerScale);
    const int margin = 6 * s;
    const int pad = 4 * s;
    const int line = BitmapFont::lineHeight * s;
    const std::vector<std::string> lines =
        overlayLines(facts, medianFrameMs(), targetMs, graphTopMs(targetMs));

    const int graphWidth = kGraphWidth * s;
    const int graphHeight = kGraphHeight * s;

    batch.clear();
    // A backing behind each line rather than one panel: on a software renderer every blended pixel
    // costs, and the lines are mostly much shorter than the longest.
    int y = margin;
    for (size_t i = 0; i < lines.size(); ++i, y += line) {
        const int top = i == 0 ? margin : y + pad;
        font.rect(batch, margin, top, margin + BitmapFont::textWidth(lines[i], s) + 2 * pad, y + pad + line,
                  kPanel);
    }
    y = margin + pad;
    for (size_t i = 0; i < lines.size(); ++i, y += line)
        font.text(batch, margin + pad, y, lines[i], s, i == 0 ? kHeading : kText);

    // The graph: time runs left to right over the last graphSpanMs; a frame is a bar as wide as it
    // lasted and as high as its time; the top stands for twice the target or the slowest frame.
    const float gx = static_cast<float>(margin + pad);
    const float gy = static_cast<float>(y + s);
    const float gw = static_cast<float>(graphWidth);
    const float gh = static_cast<float>(graphHeight);
    // Its own backing only, not a panel under it too: every blended pixel costs.
    font.rect(batch, gx - pad, gy - s, gx + gw + pad, gy + gh + pad, kGraphBack);
    const double topMs = graphTopMs(targetMs);
    if (!frames.empty() && topMs > 0.0) {
        const uint32_t now = frames.back().ticks;
        const float perMs = gw / static_cast<float>(graphSpanMs);
        for (const Frame& f : frames) {
            const float right = gx + gw - static_cast<float>(now - f.ticks) * perMs;
            const float left = std::max(gx, right - std::max(f.ms * perMs, 1.0f));
            const float share = std::min(1.0f, static_cast<float>(f.ms / topMs));
            font.rect(batch, left, gy + gh * (1.0f - share), right, gy + gh,
                      f.ms > targetMs ? kLate : kInTime);
        }
    }
    const float targetY = std::floor(gy + gh * static_cast<float>(1.0 - targetMs / topMs));
    font.rect(batch, gx, targetY, gx + gw, targetY + s, kTargetLine);
    font.draw(batch, width, height);
}
