/*
 * Measures how long the named steps of a frame take and sums them up per span of demo time.
 * beginFrame selects the span and starts the frame and step clocks, endStep charges the time since
 * the previous step to a row, and endFrame stores the whole frame and lets go of the span. Steps
 * and frame ends that arrive outside a frame are ignored. report reads the gathered rows without
 * changing them.
 */
#include "stats/FrameProfile.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

#include "base/Timestamp.h"
#include "stats/FrameStats.h"

FrameProfile::FrameProfile(std::vector<uint32_t> spanStarts) : starts(std::move(spanStarts)) {
    // Given 5000, 0 and 5000, the list ends up as 0, 0, 5000, 5000 and then 0, 5000. spanAt and
    // report rely on this sorted order.
    starts.push_back(0);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
}

FrameProfile::Span& FrameProfile::spanAt(uint32_t demoTime) {
    // The last start at or before the time.
    auto next = std::upper_bound(starts.begin(), starts.end(), demoTime);
    // The 0 among the starts keeps next past the first element, so stepping back is valid. With
    // starts 0 and 5000, time 4999 falls in span 0 and time 5000 in span 5000. Map elements keep
    // their address when others are added, so current stays valid.
    return spans[*(next - 1)];
}

void FrameProfile::beginFrame(uint32_t demoTime) {
    current = &spanAt(demoTime);
    current->lastTime = std::max(current->lastTime, demoTime);
    latestTime = std::max(latestTime, demoTime);
    frameStart = Clock::now();
    stepStart = frameStart;
}

void FrameProfile::endStep(const std::string& row, int layer, int group) {
    if (!current)
        return;
    glFinish();
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - stepStart).count();
    stepStart = now;
    auto [entry, added] = current->rows.try_emplace(row);
    if (added) {
        entry->second.layer = layer;
        entry->second.group = group;
        entry->second.sequence = static_cast<int>(current->rows.size());
    }
    Row& r = entry->second;
    // A row charged twice in one frame adds up to one sample.
    const size_t frame = current->frame.times.size();
    // The index is the number of finished frames in the span, so it holds still until endFrame.
    // Two steps of 2 and 3 ms under one name leave a single 5 ms sample.
    if (r.lastFrame == frame && !r.times.empty())
        r.times.back() += static_cast<float>(ms);
    else
        r.times.push_back(static_cast<float>(ms));
    r.lastFrame = frame;
    r.total += ms;
}

void FrameProfile::endFrame() {
    if (!current)
        return;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
    current->frame.times.push_back(static_cast<float>(ms));
    current->frame.total += ms;
    current = nullptr;
}

std::string FrameProfile::report() const {
    std::string text;
    char line[200];
    for (auto span = spans.begin(); span != spans.end(); ++span) {
        const Span& s = span->second;
        if (s.frame.times.empty())
            continue;
        // A run stopped early (by --stop, Escape or a signal) ends its last span where it stopped.
        auto next = std::upper_bound(starts.begin(), starts.end(), span->first);
        // With starts 0 and 5000, span 0 ends at 5000 once any frame showed 5000 or later;
        // otherwise it ends at its own latest frame.
        const uint32_t end = next != starts.end() && latestTime >= *next ? *next : s.lastTime;
        text += "Profile " + Timestamp(span->first).text() + " - " + Timestamp(end).text() + ", " +
                std::to_string(s.frame.times.size()) + " frames\n";
        std::snprintf(line, sizeof line, "    %-40s %5s %10s %10s %8s\n", "effect", "layer", "median ms",
                      "99th ms", "share");
        text += line;
        auto addRow = [&](const std::string& name, const Row& row) {
            const std::string layer = row.layer < 0 ? std::string("-") : std::to_string(row.layer);
            // Time between steps counts only towards the frame, so the shares can add up to less
            // than 100.
            const double share = s.frame.total > 0.0 ? 100.0 * row.total / s.frame.total : 0.0;
            std::snprintf(line, sizeof line, "    %-40s %5s %10.2f %10.2f %7.1f%%\n", name.c_str(),
                          layer.c_str(), nearestRankPercentile(row.times, 50.0),
                          nearestRankPercentile(row.times, 99.0), share);
            text += line;
        };
        std::vector<std::pair<std::string, const Row*>> rows;
        for (const auto& [name, row] : s.rows)
            rows.push_back({name, &row});
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            const Row& x = *a.second;
            const Row& y = *b.second;
            if (x.group != y.group)
                return x.group < y.group;
            if (x.group == 1)
                return x.layer != y.layer ? x.layer < y.layer : a.first < b.first;
            return x.sequence < y.sequence;
        });
        for (const auto& [name, row] : rows)
            addRow(name, *row);
        addRow("frame", s.frame);
    }
    return text;
}
