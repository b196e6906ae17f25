#pragma once
// The program-wide objects of a running demo in one record: the parameter sets, the pool registry,
// the timeline, the action pool, the extension table, the demo clock, its stop and the camera flag.
// The resource loader fills and empties it; the main loop runs the clock; events, the timeline,
// rehearsal and the effects read it.
#include <cstdint>
#include <set>
#include <string>

#include "base/Timestamp.h"

class ParameterGroupSet;
class DataPoolRegistry;
class Timeline;
class ActionPool;

struct DemoState {
    // The record of the program.
    static DemoState shared;

    ParameterGroupSet* parameters = nullptr;
    ParameterGroupSet* effects = nullptr;
    DataPoolRegistry* data = nullptr;
    Timeline* timeline = nullptr;
    ActionPool* action = nullptr;
    std::set<std::string>* glExtensions = nullptr;

    // The demo clock: ticks when the main loop began and at the current frame, frames drawn, and the
    // start position it adds (0 unless one was applied; the loader sets it back to 0 with each new
    // timeline).
    uint32_t startTicks = 0;
    uint32_t currentTicks = 0;
    uint32_t frameCount = 0;
    uint32_t startOffset = 0;

    // Ends the main loop after the current frame.
    bool quitRequested = false;
    // The demo time at which the show ends.
    Timestamp stopTime;
    // The main loop applies the shared Camera each frame; the effects' camera methods set and clear it.
    bool cameraActive = false;

    // The start position plus the ticks elapsed since the loop began.
    uint32_t demoTime() const { return startOffset + (currentTicks - startTicks); }
    // Moves the start position so that the current frame reads `time`.
    void setDemoTime(uint32_t time) { startOffset = time - (currentTicks - startTicks); }
    // Back to the start state; frees nothing (the loader owns what the pointers point at).
    void reset() { *this = DemoState(); }
};
