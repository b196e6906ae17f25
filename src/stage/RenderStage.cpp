#include "stage/RenderStage.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "assets/DataFBOPool.h"
#include "assets/FrameBufferObject.h"
#include "assets/ScreenSpace.h"
#include "runtime/CurrentPools.h"
#include "stage/Screen.h"

RenderStage::RenderStage() = default;

RenderStage::~RenderStage() = default;

int RenderStage::stageSize(int letterboxSize, float scale) {
    return std::max(1, static_cast<int>(std::lround(letterboxSize * scale)));
}

bool RenderStage::plannedSize(const ScreenSettings& s, int& width, int& height) {
    // At full size too: the window then needs no depth buffer, and the layers drawn "to the screen"
    // (the bloom's picture, the fades) land in a framebuffer, where the software renderer takes its
    // fast path for them. The one copy into the window costs less than the fast path saves on
    // those layers.
    if (s.viewportWidth <= 0 || s.viewportHeight <= 0)
        return false;
    width = stageSize(s.viewportWidth, s.renderScale);
    height = stageSize(s.viewportHeight, s.renderScale);
    return true;
}

void RenderStage::drawingSize(const ScreenSettings& s, int& width, int& height) {
    if (!plannedSize(s, width, height)) {
        width = s.viewportWidth;
        height = s.viewportHeight;
    }
}

void RenderStage::begin(ScreenSettings& s) {
    finished = nullptr;
    int w = 0, h = 0;
    drawingSize(s, w, h);
    if (w != followedWidth || h != followedHeight) {
        followedWidth = w;
        followedHeight = h;
        if (CurrentPools::fbos)
            CurrentPools::fbos->followStage(w, h);
    }
    if (!plannedSize(s, w, h))
        return;
    if (!stage) {
        stage = std::make_unique<FrameBufferObject>(w, h, true, false);
        stage->standsInForScreen = true;
    } else if (stage->width != w || stage->height != h) {
        stage->resize(w, h);
        incompleteReported = false;
    }
    // An incomplete stage leaves the show to draw straight into the window, which has no depth
    // buffer: 3D scenes may then show hidden faces.
    if (!stage->complete) {
        if (!incompleteReported)
            std::cout << "Warning : the " << w << "x" << h
                      << " stage framebuffer is incomplete; drawing into the window at full size, "
                         "without depth buffer"
                      << std::endl;
        incompleteReported = true;
        return;
    }
    if (FBOBindStack::depth() != 0)
        return;
    s.stageWidth = w;
    s.stageHeight = h;
    stage->bind();
    bound = true;
    Screen::applyViewport();
}

bool RenderStage::end(ScreenSettings& s, bool intoWindow) {
    if (!bound)
        return false;
    bound = false;
    // Anything an effect left bound above the stage comes off with it.
    while (FBOBindStack::depth() > 0 && FBOBindStack::top() != stage.get())
        FBOBindStack::top()->unbind();
    s.stageWidth = 0;
    s.stageHeight = 0;
    stage->unbind(); // back to the window and its letterbox viewport
    finished = stage.get();
    if (!intoWindow)
        return true;

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    // Only the bands outside the letterbox need clearing: the picture covers the rest.
    glEnable(GL_SCISSOR_TEST);
    const int bands[4][4] = {
        {0, 0, s.viewportX, s.height},
        {s.viewportX + s.viewportWidth, 0, s.width - s.viewportX - s.viewportWidth, s.height},
        {0, 0, s.width, s.viewportY},
        {0, s.viewportY + s.viewportHeight, s.width, s.height - s.viewportY - s.viewportHeight}};
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (const auto& band : bands)
        if (band[2] > 0 && band[3] > 0) {
            glScissor(band[0], band[1], band[2], band[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    glPopAttrib();
    painter.draw(*stage->colorTexture);
    return true;
}

void RenderStage::release() {
    painter.release();
    stage.reset();
    bound = false;
    finished = nullptr;
    incompleteReported = false;
    followedWidth = 0;
    followedHeight = 0;
}
