/*
 * Draws textured quads in immediate mode and swaps in identity matrices for them. The guard's
 * constructor pushes both matrix stacks and its destructor pops them, so pushes made in between
 * must be popped before it ends. Both drawScreenQuad forms go through one helper.
 */
#include "assets/ScreenSpace.h"

#include <GL/glew.h>

ScreenSpaceGuard::ScreenSpaceGuard() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

ScreenSpaceGuard::~ScreenSpaceGuard() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

namespace {

void quad(float h, float u0, float v0, float u1, float v1) {
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    glVertex2f(-h, -h);
    glTexCoord2f(u1, v0);
    glVertex2f(h, -h);
    glTexCoord2f(u1, v1);
    glVertex2f(h, h);
    glTexCoord2f(u0, v1);
    glVertex2f(-h, h);
    glEnd();
}

} // namespace

void drawScreenQuad(float halfSize) {
    quad(halfSize, 0.0f, 0.0f, 1.0f, 1.0f);
}

void drawScreenQuad(float u0, float v0, float u1, float v1) {
    quad(1.0f, u0, v0, u1, v1);
}
