/*
 * Keeps one texture, created on the first grab and refilled by later ones, and draws it back as a
 * quad over the size of the last grab. Both calls need a current GL context, and so does the
 * destructor once a texture exists.
 */
#include "rehearsal/StillPicture.h"

#include <GL/glew.h>

#include "assets/ScreenSpace.h"

StillPicture::~StillPicture() {
    if (texture)
        glDeleteTextures(1, &texture);
}

void StillPicture::grab(int w, int h) {
    if (!texture)
        glGenTextures(1, &texture);
    width = w;
    height = h;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with only level 0 filled, the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glReadBuffer(GL_BACK);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, w, h, 0);
    glPopAttrib();
}

void StillPicture::draw() const {
    if (!texture)
        return;
    // A bound program would bypass the fixed-function texturing set up below.
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The whole window, not the letterbox: the copy was taken of the whole window.
    glViewport(0, 0, width, height);
    {
        // The inner scope ends the guard before glPopAttrib, so the two unwind in reverse order.
        ScreenSpaceGuard screenSpace;
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        drawScreenQuad();
    }
    glPopAttrib();
}
