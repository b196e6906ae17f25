/*
 * Keeps the time of each frame and tracks the worst one on arrival, while percentiles are worked
 * out only when asked for.
 */
#include "stats/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Timestamp.h"

void FrameStats::add(double milliseconds, uint32_t demoTime) {
    // A tie keeps the earlier frame, and the empty test lets a first frame of 0 ms set worstAt.
    if (times.empty() || milliseconds > worst) {
        worst = milliseconds;
        worstAt = demoTime;
    }
    times.push_back(static_cast<float>(milliseconds));
}

double nearestRankPercentile(std::vector<float> sorted, double p) {
    if (sorted.empty())
        return 0.0;
    // For ten samples, p = 50 gives rank 5 and index 4; p = 99 gives 9.9, rounded up to rank 10,
    // index 9.
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    const size_t index = std::clamp<size_t>(rank, 1, sorted.size()) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
    return sorted[index];
}

double FrameStats::percentile(double p) const {
    return nearestRankPercentile(times, p);
}

std::string FrameStats::summary() const {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Frame times : %d frames, median %.1f ms, 99th percentile %.1f ms, worst %.1f ms", count(),
                  percentile(50.0), percentile(99.0), worst);
    return std::string(text) + " at " + Timestamp(worstAt).text();
}

void FrameStats::clear() {
    times.clear();
    worst = 0.0;
    worstAt = 0;
}
