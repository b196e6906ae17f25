// Storage of the demo system's program-wide values, kept apart from the window and GL code.
#include <algorithm>
#include <iterator>

#include "core/ProgressBar.h"
#include "core/VRLShowcore.h"
#include "runtime/DemoState.h"

namespace {
// Light 0 before any effect changes it: the ambient and diffuse colour, and the position.
constexpr float kDefaultMaterial[4] = {0.75f, 0.75f, 0.75f, 1.0f};
// In OpenGL's terms the fourth component of 1 makes this a point in space; 0 would make it a
// direction.
constexpr float kDefaultLightPosition[4] = {0.0f, 0.0f, 2.0f, 1.0f};
} // namespace

// The references to DemoState::shared here and below are second names for its members: a write
// through either name shows through the other, so no copy has to be kept in step.
ParameterGroupSet*& VRLShowcore::parameters = DemoState::shared.parameters;
ParameterGroupSet*& VRLShowcore::effects = DemoState::shared.effects;
DataPoolRegistry*& VRLShowcore::data = DemoState::shared.data;
Timeline*& VRLShowcore::timeline = DemoState::shared.timeline;
ActionPool*& VRLShowcore::action = DemoState::shared.action;
std::set<std::string>*& VRLShowcore::glExtensions = DemoState::shared.glExtensions;
ProgressBar*& VRLShowcore::progressBar = ProgressBar::active;

uint32_t& VRLShowcore::startTicks = DemoState::shared.startTicks;
uint32_t& VRLShowcore::currentTicks = DemoState::shared.currentTicks;
uint32_t& VRLShowcore::frameCount = DemoState::shared.frameCount;
// From here on the values have their own storage in this class, so a new one also needs a line in
// resetOwnState.
bool VRLShowcore::quitRequested = false;
Timestamp VRLShowcore::stopTime;
bool VRLShowcore::cameraActive = false;
TickSource VRLShowcore::tickSource = nullptr;
FrameHook VRLShowcore::frameHook = nullptr;
int VRLShowcore::windowShowsEvery = 1;
volatile std::sig_atomic_t VRLShowcore::stopSignal = 0;

float VRLShowcore::defaultAmbient[4] = {kDefaultMaterial[0], kDefaultMaterial[1], kDefaultMaterial[2],
                                        kDefaultMaterial[3]};
float VRLShowcore::defaultDiffuse[4] = {kDefaultMaterial[0], kDefaultMaterial[1], kDefaultMaterial[2],
                                        kDefaultMaterial[3]};
float VRLShowcore::lightPosition[4] = {kDefaultLightPosition[0], kDefaultLightPosition[1],
                                       kDefaultLightPosition[2], kDefaultLightPosition[3]};

void VRLShowcore::resetDefaultLight() {
    std::copy(std::begin(kDefaultMaterial), std::end(kDefaultMaterial), defaultAmbient);
    std::copy(std::begin(kDefaultMaterial), std::end(kDefaultMaterial), defaultDiffuse);
    std::copy(std::begin(kDefaultLightPosition), std::end(kDefaultLightPosition), lightPosition);
}

// Puts back what DemoState::shared does not hold; the pointers, ticks and frame count aliased from
// there keep their values. The progress bar is only forgotten, not deleted.
void VRLShowcore::resetOwnState() {
    ProgressBar::active = nullptr;
    quitRequested = false;
    stopTime = Timestamp();
    cameraActive = false;
    tickSource = nullptr;
    frameHook = nullptr;
    windowShowsEvery = 1;
    stopSignal = 0;
    resetDefaultLight();
}

uint32_t VRLShowcore::demoTime() {
    return DemoState::shared.demoTime();
}

// The average since startTicks, not the momentary rate: 300 frames over 5000 ms give 300 / 5.0 =
// 60. The unsigned subtraction stays right when the tick counter has wrapped once in between.
float VRLShowcore::framesPerSecond() {
    uint32_t elapsed = currentTicks - startTicks;
    // Without elapsed time the division below would be by zero.
    if (elapsed < 1)
        return 0.0f;
    return static_cast<float>(frameCount) / (static_cast<float>(elapsed) / 1000.0f);
}
