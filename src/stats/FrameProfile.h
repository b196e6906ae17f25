#pragma once
// --profile: what each effect's draw and the engine's own steps cost, per frame, in one table per
// checkpoint span. Every step ends with glFinish, so that a row says what that step costs rather
// than how fast the show runs; a profiled show runs slower than a plain one.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FrameProfile {
public:
    // `spanStarts`: the checkpoint times; a span runs from one to the next (0 is always a start).
    explicit FrameProfile(std::vector<uint32_t> spanStarts);

    // A frame showing demo time `demoTime` begins now.
    void beginFrame(uint32_t demoTime);
    // The step since the previous one (or the frame's start) ends: its GL work is finished and its
    // time charged to `row`: an effect's draw at its layer, or the engine's own work before or
    // after the effects draw.
    void endEffectStep(const std::string& row, int layer) { endStep(row, layer, 1); }
    void endEngineStep(const std::string& row, bool afterEffects) { endStep(row, -1, afterEffects ? 2 : 0); }
    // The frame ends: its whole time (all steps and what lies between them) is the frame's row.
    void endFrame();

    // One table per span that had frames, headed with the span's start and its end: the next
    // checkpoint when the run got that far, otherwise where the run stopped (the last frame's
    // time). Each row's median and 99th percentile ms and its share of the span's frame time. The rows in
    // frame order: the engine's steps before the effects, the effects by layer and name (as they draw), the
    // engine's steps after them, the frame last.
    std::string report() const;

private:
    struct Row {
        int layer = -1;
        int group = 0;            // 0 engine before the effects, 1 an effect, 2 engine after the effects
        int sequence = 0;         // when the row first ran in its span
        std::vector<float> times; // one per frame the row ran in
        double total = 0.0;
        size_t lastFrame = SIZE_MAX; // the span's frame the last sample belongs to
    };
    struct Span {
        std::map<std::string, Row> rows;
        Row frame;
        uint32_t lastTime = 0; // the latest demo time a frame of the span showed
    };
    using Clock = std::chrono::steady_clock;

    Span& spanAt(uint32_t demoTime);
    void endStep(const std::string& row, int layer, int group);

    std::vector<uint32_t> starts;
    uint32_t latestTime = 0;        // the latest demo time any frame showed
    std::map<uint32_t, Span> spans; // by start time
    Span* current = nullptr;
    Clock::time_point frameStart;
    Clock::time_point stepStart;
};
