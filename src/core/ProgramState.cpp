/*
 * Puts the state shared across the program back to its start by calling each holder's reset in
 * turn, and unhooks the screen settings and the GL error report.
 */
#include "core/ProgramState.h"

#include "assets/Camera.h"
#include "assets/CurrentPools.h"
#include "assets/FrameBufferObject.h"
#include "assets/GLError.h"
#include "base/SetupLog.h"
#include "core/Music.h"
#include "core/Screen.h"
#include "core/VRLShowcore.h"
#include "runtime/DemoState.h"

void resetProgramState() {
    DemoState::shared.reset();
    VRLShowcore::resetOwnState();
    CurrentPools::reset();
    FBOBindStack::reset();
    Screen::setSettings(nullptr);
    Camera::shared.reset();
    setGLErrorReport(nullptr);
    Music::reset();
    SetupLog::reset();
}
