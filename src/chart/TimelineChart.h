#pragma once
// What the timeline picture shows, worked out from a parsed timeline without running it: one row
// per effect instance with the spans in which it draws (as the action pool keeps them), its method
// calls, the checkpoints, the show's length and its beat.
#include <cstdint>
#include <string>
#include <vector>

class Timeline;
class ParameterGroupSet;

// A setRenderTarget call while the span runs.
struct ChartRetarget {
    uint32_t time = 0;
    std::string target;
};

// How a span ends.
enum class BarEnd { Stop, StartedAgain, ShowEnd };

// One span in which an instance draws, from its start to its stop (or the show's end).
struct ChartBar {
    uint32_t from = 0;
    uint32_t to = 0;
    int layer = 0;
    std::string target; // a framebuffer of the "framebuffers" block, or "screen"
    BarEnd end = BarEnd::ShowEnd;
    bool drawnTwice = false; // the instance runs on another layer at the same time
    std::vector<ChartRetarget> retargets;
};

// A method call, or a start or stop that the runtime refuses (problem set).
struct ChartMark {
    uint32_t time = 0;
    std::string text; // "road.softTurn(00:34:000, 00:36:000, 0.0, 4.0)", or the problem
    bool problem = false;
};

struct ChartRow {
    std::string instance;
    std::string className;
    int layer = -1; // its group: the layer of its first start; -1 when it is never started
    std::vector<ChartBar> bars;
    std::vector<ChartMark> marks;
};

class TimelineChart {
public:
    // effects: the "effect_parameters" set; system: "system_parameters"; musicLengthMs: 0 without
    // music. The timeline must have been initialised (its firing order is read).
    static TimelineChart build(const Timeline& timeline, const ParameterGroupSet* effects,
                               const ParameterGroupSet* system, uint32_t musicLengthMs);

    // By group layer, then name, as the action pool draws them; instances never started last.
    std::vector<ChartRow> rows;
    std::vector<uint32_t> checkpoints;
    // The "system" block's stop; without one 30:00:000, where the engine stops.
    uint32_t showEnd = 0;
    bool hasStop = false;
    // What the picture spans: the show's end, and events or music beyond it.
    uint32_t length = 0;
    // The start position (the "system" block's start when music plays), 0 when none.
    uint32_t startPosition = 0;
    // The "sound" block's bpm, 0 when it gives none or one that makes no sense (bpmProblem says why).
    float bpm = 0.0f;
    std::string bpmProblem;
    uint32_t musicLength = 0;
    size_t eventCount = 0;
};
