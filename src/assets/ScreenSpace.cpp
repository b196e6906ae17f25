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
