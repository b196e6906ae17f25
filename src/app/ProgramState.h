#pragma once
// One reset for every program-wide record: the demo state, the demo system's own values, the
// current pools, the framebuffer bind stack and its screen hook, the screen settings, the camera,
// the GL error report and the music handles. Tests start from it; frees nothing it does not own.
void resetProgramState();
