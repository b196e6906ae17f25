/*
 * Draws loading progress as a picture uncovered from left to right over a background. setup()
 * loads both textures and so needs a current GL context; draw() then turns the inherited count and
 * total into a fraction, paints the two layers and swaps the buffers itself. Without both
 * pictures, draw() leaves everything to the base class.
 */
#include "app/NeonProgressBar.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <iostream>

#include "assets/ScreenSpace.h"
#include "assets/Texture.h"

const char* const NeonProgressBar::backgroundPath = "resources/graphics/Loading1.png";
const char* const NeonProgressBar::fillPath = "resources/graphics/Loading2.png";

NeonProgressBar::NeonProgressBar() : ProgressBar(1) {}

// Defined here because deleting the unique_ptr members needs the complete Texture type, which the
// header only declares.
NeonProgressBar::~NeonProgressBar() = default;

void NeonProgressBar::setup() {
    background = loadTexture(backgroundPath, GL_TEXTURE_2D, false);
    fill = loadTexture(fillPath, GL_TEXTURE_2D, false);
    if (!hasPictures())
        std::cout << "NeonProgressBar: cannot load '" << backgroundPath << "' or '" << fillPath
                  << "', showing a plain bar" << std::endl;
}

void NeonProgressBar::draw() {
    if (!hasPictures()) {
        ProgressBar::draw();
        return;
    }
    // A total of 0 counts as finished, which avoids dividing by zero; 3 of 4 gives 0.75.
    shownFraction = total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 1.0f;
    if (shownFraction > 1.0f)
        shownFraction = 1.0f;

    // The bar is drawn between loading steps; what it changes must not leak into the show.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_LIGHTING_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    {
        ScreenSpaceGuard screenSpace;

        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        background->drawFullscreen();

        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        fill->bind();
        // Maps 0..1 to the screen's -1..1, so 0.75 ends at 0.5; cutting the texture at 0.75 too
        // uncovers the picture instead of squeezing it.
        const float right = 2.0f * shownFraction - 1.0f;
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-1.0f, -1.0f);
        glTexCoord2f(shownFraction, 0.0f);
        glVertex2f(right, -1.0f);
        glTexCoord2f(shownFraction, 1.0f);
        glVertex2f(right, 1.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glPopAttrib();
    SDL_GL_SwapBuffers();
}
