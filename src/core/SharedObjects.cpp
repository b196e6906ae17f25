// Storage of the program-wide objects of the demo system, kept apart from the
// window and GL code so that the parsers and pools can be tested without them.
#include "core/VRLShowcore.h"
#include "assets/Camera.h"
#include "runtime/Timeline.h"

ParameterGroupSet* VRLShowcore::parameters = nullptr;
ParameterGroupSet* VRLShowcore::effects = nullptr;
DataPoolRegistry* VRLShowcore::data = nullptr;
Timeline* VRLShowcore::timeline = nullptr;
ActionPool* VRLShowcore::action = nullptr;
std::set<std::string>* VRLShowcore::glExtensions = nullptr;
ProgressBar* VRLShowcore::progressBar = nullptr;

uint32_t VRLShowcore::startTicks = 0;
uint32_t VRLShowcore::currentTicks = 0;
uint32_t VRLShowcore::frameCount = 0;
bool VRLShowcore::quitRequested = false;
Timestamp VRLShowcore::stopTime;
bool VRLShowcore::cameraActive = false;
TickSource VRLShowcore::tickSource = nullptr;
FrameHook VRLShowcore::frameHook = nullptr;

float VRLShowcore::defaultAmbient[4] = {0.75f, 0.75f, 0.75f, 1.0f};
float VRLShowcore::defaultDiffuse[4] = {0.75f, 0.75f, 0.75f, 1.0f};
float VRLShowcore::lightPosition[4] = {0.0f, 0.0f, 2.0f, 1.0f};

void VRLShowcore::resetShared() {
    parameters = nullptr;
    effects = nullptr;
    data = nullptr;
    timeline = nullptr;
    action = nullptr;
    glExtensions = nullptr;
    progressBar = nullptr;
    startTicks = currentTicks = frameCount = 0;
    quitRequested = false;
    stopTime = Timestamp();
    cameraActive = false;
    tickSource = nullptr;
    frameHook = nullptr;
    Camera::shared.reset();
    const float ambient[4] = {0.75f, 0.75f, 0.75f, 1.0f};
    const float position[4] = {0.0f, 0.0f, 2.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        defaultAmbient[i] = defaultDiffuse[i] = ambient[i];
        lightPosition[i] = position[i];
    }
}

uint32_t VRLShowcore::demoTime() {
    uint32_t offset = timeline ? timeline->startOffset : 0;
    return offset + (currentTicks - startTicks);
}

float VRLShowcore::framesPerSecond() {
    uint32_t elapsed = currentTicks - startTicks;
    if (elapsed < 1)
        return 0.0f;
    return static_cast<float>(frameCount) / (static_cast<float>(elapsed) / 1000.0f);
}
