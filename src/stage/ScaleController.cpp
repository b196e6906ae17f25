/*
 * Chooses the drawing scale from measured frame times. Each frame() call books its time, lets the
 * first frames after a change pass, and adds the rest to a sliding history. A step down is
 * considered first, from the newest few frames; a step up needs a longer history and a waiting
 * time. Both build their report from the old step's figures before changeTo() switches step and
 * empties the history. A step up stays on trial for a while, and having to take it back lengthens
 * the wait before the next try.
 */
#include "stage/ScaleController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/TextUtils.h"

namespace {

// The value below which `share` of the values lie (nearest rank); 0 without values.
double rankOf(std::vector<double> values, double share) {
    if (values.empty())
        return 0.0;
    // Five values at a share of 0.5 give rank 3, index 2; the clamp keeps a share of 0 or 1 inside
    // the vector.
    const size_t rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    const size_t index = std::clamp<size_t>(rank, 1, values.size()) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

// Drawing time at another scale, by its share of the pixels.
double estimateAt(double drawMs, float from, float to) {
    // The scale applies to both sides, so the cost goes with its square: 20 ms at 1 becomes about
    // 9.8 ms at 0.7.
    const double ratio = static_cast<double>(to) / static_cast<double>(from);
    return drawMs * ratio * ratio;
}

std::string figure(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

} // namespace

ScaleController::ScaleController(double frameRate) : target(1000.0 / frameRate) {}

std::optional<ScaleController::Change> ScaleController::frame(double frameMs, double drawMs) {
    // Settling frames count here too, so the usage shares and both waiting times cover all wall
    // time given.
    timeAt[step] += frameMs;
    msSinceChange += frameMs;
    if (upOnTrial && msSinceChange >= bounceMs) {
        // The step up held: a later step up into it may come as soon as the first did.
        upOnTrial = false;
        holdInto[step] = upHoldMs;
    }
    if (settling > 0) {
        --settling;
        return std::nullopt;
    }
    recent.push_back({frameMs, drawMs});
    // Enough for both windows: the last downWindow frames and the last upWindowMs.
    double covered = 0.0;
    for (const Frame& f : recent)
        covered += f.frameMs;
    // The oldest frame goes only if what remains still covers upWindowMs and at least downWindow
    // frames; otherwise the step up could lose the span it needs.
    while (static_cast<int>(recent.size()) > downWindow && covered - recent.front().frameMs >= upWindowMs) {
        covered -= recent.front().frameMs;
        recent.erase(recent.begin());
    }

    if (step + 1 < steps.size() && static_cast<int>(recent.size()) >= downLongFrames) {
        int longFrames = 0;
        for (size_t i = lastWindowStart(); i < recent.size(); ++i)
            longFrames += recent[i].frameMs > longShare * target;
        if (longFrames >= downLongFrames)
            return stepDown(longFrames);
    }
    // The wait belongs to the step being entered, hence step - 1. When stepUp() declines, nothing
    // is reset and the next frame tries again.
    if (step > 0 && msSinceChange >= holdInto[step - 1] && covered >= upWindowMs)
        return stepUp();
    return std::nullopt;
}

std::optional<ScaleController::Change> ScaleController::stepDown(int longFrames) {
    std::vector<double> frames, draws;
    for (size_t i = lastWindowStart(); i < recent.size(); ++i) {
        frames.push_back(recent[i].frameMs);
        draws.push_back(recent[i].drawMs);
    }
    const double frameMedian = rankOf(frames, 0.5);
    const double drawMedian = rankOf(draws, 0.5);
    // At 60 frames per second the limit is 15 ms: a median of 30 ms at scale 1 gives 21.7 at 0.85
    // and 14.7 at 0.7, so 0.7 is taken. If no step fits, the smallest is used.
    size_t to = step + 1;
    // A step up that does not hold goes back to where it came from, which did; otherwise down to
    // the step that should fit.
    while (!upOnTrial && to + 1 < steps.size() &&
           estimateAt(drawMedian, steps[step], steps[to]) > downFitShare * target)
        ++to;
    Change change{steps[step], steps[to],
                  std::to_string(longFrames) + " of the last " + std::to_string(frames.size()) +
                      " frames took over " + figure(longShare * target) + " ms (median " +
                      figure(frameMedian) + " ms, drawing " + figure(drawMedian) +
                      " ms) against a target of " + figure(target) + " ms; about " +
                      figure(estimateAt(drawMedian, steps[step], steps[to])) + " ms of drawing at " +
                      floatToString(steps[to])};
    // Must run before changeTo(), while step is still the one that failed its trial. Repeated
    // failures wait 2, 4, 8, 16 and then 32 seconds.
    if (upOnTrial)
        holdInto[step] = std::min(maxUpHoldMs, holdInto[step] * 2.0);
    upOnTrial = false;
    changeTo(to);
    return change;
}

std::optional<ScaleController::Change> ScaleController::stepUp() {
    std::vector<double> draws;
    for (const Frame& f : recent) {
        // A single long frame in the history blocks the step up, even if drawing itself was quick.
        if (f.frameMs > longShare * target)
            return std::nullopt;
        draws.push_back(f.drawMs);
    }
    const double drawHigh = rankOf(draws, 0.9);
    const double estimate = estimateAt(drawHigh, steps[step], steps[step - 1]);
    // At 60 frames per second the limit is 13.3 ms: going from 0.7 to 0.85, 8 ms becomes 11.8 and
    // passes, 10 ms becomes 14.7 and does not.
    if (estimate > upFitShare * target)
        return std::nullopt;
    Change change{steps[step], steps[step - 1],
                  "drawing took up to " + figure(drawHigh) +
                      " ms in the last second (90th percentile), about " + figure(estimate) + " ms at " +
                      floatToString(steps[step - 1]) + ", within " + figure(upFitShare * target) +
                      " ms of a target of " + figure(target) + " ms"};
    upOnTrial = true;
    changeTo(step - 1);
    return change;
}

size_t ScaleController::lastWindowStart() const {
    // The size is unsigned, so a shorter history must be caught before subtracting.
    return recent.size() > static_cast<size_t>(downWindow) ? recent.size() - downWindow : 0;
}

void ScaleController::changeTo(size_t newStep) {
    step = newStep;
    // Times measured at the old scale say nothing direct about the new one, so judging starts
    // afresh.
    recent.clear();
    settling = settleFrames;
    msSinceChange = 0.0;
}

std::string ScaleController::usageText() const {
    double total = 0.0;
    // These are indices into steps, which descends: the largest scale used has the lowest index.
    size_t largest = steps.size(), smallest = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        if (timeAt[i] > 0.0) {
            total += timeAt[i];
            largest = std::min(largest, i);
            smallest = i;
        }
    if (total <= 0.0)
        return "scale " + floatToString(steps[step]) + " (no frames)";
    if (largest == smallest)
        return "scale " + floatToString(steps[largest]) + " (100 % of the time)";
    const std::string text =
        "scales " + floatToString(steps[smallest]) + " to " + floatToString(steps[largest]);
    std::string shares;
    for (size_t i = largest; i <= smallest; ++i) {
        if (timeAt[i] <= 0.0)
            continue;
        const double percent = 100.0 * timeAt[i] / total;
        char share[32];
        // A step used only briefly would otherwise be rounded to 0 %.
        if (percent < 1.0)
            std::snprintf(share, sizeof share, "<1 %%");
        else
            std::snprintf(share, sizeof share, "%.0f %%", percent);
        shares += (shares.empty() ? "" : ", ") + floatToString(steps[i]) + ": " + share;
    }
    return text + " (" + shares + " of the time)";
}
