#include "effects/FadeEffect.h"

#include <GL/glew.h>

#include "assets/FrameBufferObject.h"
#include "assets/ScreenSpace.h"
#include "base/TextUtils.h"
#include "script/ParameterGroup.h"

FadeEffect::FadeEffect()
    : fadeStart(std::make_unique<Timestamp>(0u)), fadeEnd(std::make_unique<Timestamp>(0u)) {}

void FadeEffect::init() {
    reset();
}

void FadeEffect::reset() {
    progress = 1.0;
}

void FadeEffect::callMethod(std::string method, ParameterGroup* group) {
    if (method != "fade" || !group)
        return;
    progress = 0.0;
    fadeStart = std::make_unique<Timestamp>(group->get("p1"));
    fadeEnd = std::make_unique<Timestamp>(group->get("p2"));
    for (int i = 0; i < 4; ++i) {
        fromColour[i] = toFloat(group->get("p" + intToString(3 + i)));
        toColour[i] = toFloat(group->get("p" + intToString(7 + i)));
    }
}

void FadeEffect::musicEvent() {
    progress = 0.0;
    // Whole timestamps from the last draw time: keeping the minutes and seconds of an
    // earlier fade would move the flash away from the moment it was asked for.
    fadeStart = std::make_unique<Timestamp>(lastDrawTime);
    fadeEnd = std::make_unique<Timestamp>(lastDrawTime + 500u);
    for (int i = 0; i < 4; ++i) {
        fromColour[i] = 0.75f;
        toColour[i] = 0.0f;
    }
}

std::unique_ptr<Effect> FadeEffect::clone() const {
    return std::make_unique<FadeEffect>();
}

void FadeEffect::updateColour(uint32_t time) {
    if (progress == 1.0)
        return;
    double start = static_cast<double>(static_cast<uint32_t>(fadeStart->totalMilliseconds));
    double end = static_cast<double>(static_cast<uint32_t>(fadeEnd->totalMilliseconds));
    double now = static_cast<double>(time);
    if (end == start) {
        // A fade without length jumps to its end colour when its time comes.
        progress = now >= start ? 1.0 : 0.0;
    } else {
        progress = (now - start) / (end - start);
        if (progress > 1.0)
            progress = 1.0;
    }
    float p = static_cast<float>(progress);
    for (int i = 0; i < 4; ++i)
        colour[i] = p * toColour[i] + (1.0f - p) * fromColour[i];
}

void FadeEffect::draw(uint32_t time) {
    updateColour(time);

    // Normalised device coordinates, whatever frustum the frame uses.
    ScreenSpaceGuard screenSpace;

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    // A screen-sized quad is one of the dearest things a software renderer draws: an invisible
    // one is left out and an opaque one needs no blending. The state is set either way, so that
    // what follows sees the same state.
    const bool opaque = colour[3] >= 1.0f;
    if (opaque)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    if (colour[3] <= 0.0f) {
        glDisable(GL_BLEND);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }

    // Larger than the screen so that every pixel of the viewport is covered. Into the target's
    // colour alone (no depth test, so nothing to write there): the software renderer's fast path.
    {
        ColourOnlyGuard colourOnly;
        drawScreenQuad(2.0f);
    }

    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
}
