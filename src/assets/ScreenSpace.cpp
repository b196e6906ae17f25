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

void drawScreenQuad(float halfSize) {
    const float h = halfSize;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-h, -h);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(h, -h);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(h, h);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-h, h);
    glEnd();
}
