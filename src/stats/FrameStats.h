#pragma once
// Frame times of a run: the median, the 99th percentile and the worst frame with the demo time it
// showed, so that a stutter and where it happens can be seen in the log.
#include <cstdint>
#include <string>
#include <vector>

// The nearest-rank percentile (0 < p <= 100) of `times`; 0 when empty.
double nearestRankPercentile(std::vector<float> times, double p);

class FrameStats {
public:
    // One frame that took `milliseconds` of wall time and showed demo time `demoTime`.
    void add(double milliseconds, uint32_t demoTime);
    int count() const { return static_cast<int>(times.size()); }
    // The nearest-rank percentile (0 < p <= 100) of the frame times; 0 without frames.
    double percentile(double p) const;
    // "Frame times : <n> frames, median <m> ms, 99th percentile <p> ms, worst <w> ms at mm:ss:mmm"
    std::string summary() const;
    void clear();

private:
    std::vector<float> times;
    double worst = 0.0;
    uint32_t worstAt = 0;
};
