/*
 * Loading code calls progressStep(), which reaches the current bar through the static pointer;
 * each counted step updates the filled share, then clears the window, paints the bar and swaps
 * buffers at once. The GL context must therefore exist by then.
 */
#include "stage/ProgressBar.h"
#include "assets/ScreenSpace.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

ProgressBar::ProgressBar(int steps) : total(steps) {}

void ProgressBar::step() {
    // Further steps are ignored once the total is reached; this also keeps a total of 0 away from
    // the division.
    if (count == total)
        return;
    // The share is taken before counting, so the bar shows finished steps: with a total of 4 it
    // draws 0, 0.25, 0.5 and 0.75.
    progress = static_cast<float>(count) / static_cast<float>(total);
    ++count;
    draw();
}

void ProgressBar::draw() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Right after the screen step the letterbox frustum is current, whose near plane lies
    // at z = -1; the bar is drawn in the plane z = 0 with identity matrices so it shows.
    {
        ScreenSpaceGuard screenSpace;
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        // The three quads share z = 0 and are layered by drawing order alone.
        glDisable(GL_DEPTH_TEST);

        const float w = width, h = height, y = centreY;
        glBegin(GL_QUADS);
        glColor3f(1.0f, 1.0f, 1.0f);
        glVertex3f(-w / 2, y - h / 2, 0.0f);
        glVertex3f(w / 2, y - h / 2, 0.0f);
        glVertex3f(w / 2, y + h / 2, 0.0f);
        glVertex3f(-w / 2, y + h / 2, 0.0f);

        glColor3f(0.0f, 0.0f, 0.0f);
        glVertex3f(0.01f - w / 2, y - h / 2 + 0.012f, 0.0f);
        glVertex3f(w / 2 - 0.01f, y - h / 2 + 0.012f, 0.0f);
        glVertex3f(w / 2 - 0.01f, y + h / 2 - 0.012f, 0.0f);
        glVertex3f(0.01f - w / 2, y + h / 2 - 0.012f, 0.0f);

        // With w = 1.2 the right edge runs from -0.585 (empty) to 0.585 (full).
        const float right = (w - 0.03f) * progress + 0.015f - w / 2;
        glColor3f(1.0f, 1.0f, 1.0f);
        glVertex3f(0.015f - w / 2, y - h / 2 + 0.019f, 0.0f);
        glVertex3f(right, y - h / 2 + 0.019f, 0.0f);
        glVertex3f(right, y + h / 2 - 0.019f, 0.0f);
        glVertex3f(0.015f - w / 2, y + h / 2 - 0.019f, 0.0f);
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
    SDL_GL_SwapBuffers();
}

ProgressBar* ProgressBar::active = nullptr;

void progressStep() {
    if (ProgressBar::active)
        ProgressBar::active->step();
}
