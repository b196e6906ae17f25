// Storage of the demo system's own program-wide values, kept apart from the window and GL code.
#include "runtime/DemoState.h"
#include "show/VRLShowcore.h"
#include "stage/DefaultLight.h"
#include "stage/ProgressBar.h"

TickSource VRLShowcore::tickSource = nullptr;
FrameHook VRLShowcore::frameHook = nullptr;
int VRLShowcore::windowShowsEvery = 1;
volatile std::sig_atomic_t VRLShowcore::stopSignal = 0;

void VRLShowcore::resetOwnState() {
    tickSource = nullptr;
    frameHook = nullptr;
    windowShowsEvery = 1;
    stopSignal = 0;
}

uint32_t VRLShowcore::demoTime() {
    return DemoState::shared.demoTime();
}

float VRLShowcore::framesPerSecond() {
    const DemoState& state = DemoState::shared;
    uint32_t elapsed = state.currentTicks - state.startTicks;
    if (elapsed < 1)
        return 0.0f;
    return static_cast<float>(state.frameCount) / (static_cast<float>(elapsed) / 1000.0f);
}
