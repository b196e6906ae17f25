#pragma once
// The decisions of `scale = auto`: which of a few fixed scales, from 1 down to 0.5, the show is
// drawn at in live play so that its frames keep to a target time. It steps down quickly when
// frames run long and up slowly when there is room, so that it does not flicker between two sizes.
// Pure arithmetic on the frame times it is given: the demo system feeds it and applies its answers.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class ScaleController {
public:
    // The scales it moves between, largest first; each takes about 0.7 of the pixels of the one
    // before.
    static constexpr std::array<float, 5> steps{1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
    // A frame is long when it takes more than this share of the target.
    static constexpr double longShare = 1.1;
    // Down as soon as this many of the last `downWindow` frames (of the frames since the last
    // change, when there are fewer) were long.
    static constexpr int downWindow = 5;
    static constexpr int downLongFrames = 4;
    // Down to the largest step whose drawing time, estimated by its share of the pixels, is
    // within this share of the target.
    static constexpr double downFitShare = 0.9;
    // Up one step when the drawing times of the last `upWindowMs` (their 90th percentile),
    // estimated for the larger step, are within this share of the target.
    static constexpr double upFitShare = 0.8;
    static constexpr double upWindowMs = 1000.0;
    // No step up sooner than this after a change. A step up that has to be taken back within
    // `bounceMs` goes back to the step it came from, and the wait before the next try of that
    // step doubles (to at most `maxUpHoldMs`); once a step up into it holds that long, the wait
    // is this again.
    static constexpr double upHoldMs = 2000.0;
    static constexpr double maxUpHoldMs = 32000.0;
    static constexpr double bounceMs = 5000.0;
    // Frames right after a change (new framebuffer sizes, cold caches) are not judged.
    static constexpr int settleFrames = 2;

    struct Change {
        float from;
        float to;
        std::string reason; // why, in plain words with the figures that decided it
    };

    // frameRate: the frames per second to hold (above 0).
    explicit ScaleController(double frameRate);

    // One frame drawn at scale(): frameMs of wall time in all, drawMs of them drawing (up to the
    // end of glFinish, before the buffers are swapped: a display that waits for its refresh there
    // does not count as load). Returns the change when the next frame is to be drawn at another
    // scale.
    std::optional<Change> frame(double frameMs, double drawMs);

    float scale() const { return steps[step]; }
    double targetMs() const { return target; }
    // The wall time of the frames given so far at each step, in the order of `steps`.
    const std::array<double, steps.size()>& timeAtSteps() const { return timeAt; }
    // The scales used and the share of the wall time at each, largest first:
    // "scales 0.5 to 1 (1: 4 %, 0.85: 1 %, 0.5: 95 % of the time)".
    std::string usageText() const;

private:
    struct Frame {
        double frameMs;
        double drawMs;
    };
    std::optional<Change> stepDown(int longFrames);
    std::optional<Change> stepUp();
    void changeTo(size_t newStep);
    // Where the last downWindow frames (or fewer, when there are no more yet) start in `recent`.
    size_t lastWindowStart() const;

    double target;
    size_t step = 0;
    int settling = settleFrames;
    std::vector<Frame> recent; // at the current step, since it settled; oldest first
    double msSinceChange = 0.0;
    // The wait at the step below before a step up into each step.
    std::array<double, steps.size()> holdInto{upHoldMs, upHoldMs, upHoldMs, upHoldMs, upHoldMs};
    // While a step up is younger than bounceMs: a step down now takes it back.
    bool upOnTrial = false;
    std::array<double, steps.size()> timeAt{};
};
