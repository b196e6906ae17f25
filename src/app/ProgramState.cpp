/*
 * Clears program-wide state piece by piece, so that a later run in the same process starts without
 * leftovers from an earlier one.
 */
#include "app/ProgramState.h"

#include "assets/Camera.h"
#include "assets/FrameBufferObject.h"
#include "assets/GLError.h"
#include "base/SetupLog.h"
#include "music/Music.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "show/VRLShowcore.h"
#include "stage/DefaultLight.h"
#include "stage/ProgressBar.h"
#include "stage/Screen.h"

void resetProgramState() {
    DemoState::shared.reset();
    VRLShowcore::resetOwnState();
    // Only forgets the bar: the object is not deleted here.
    ProgressBar::active = nullptr;
    DefaultLight::reset();
    CurrentPools::reset();
    FBOBindStack::reset();
    Screen::setSettings(nullptr);
    Camera::shared.reset();
    setGLErrorReport(nullptr);
    Music::reset();
    SetupLog::reset();
}
