/*
 * Paints a texture over the whole screen, optionally with a second one added on top. Both ways of
 * drawing meet in one routine that sets flat drawing state, paints through a small copy shader and
 * puts the saved state back. The shader is built at the first draw and kept until released; if it
 * cannot be built, the fixed pipeline does the same work.
 */
#include "assets/FullscreenPainter.h"

#include <GL/glew.h>

#include "assets/FrameBufferObject.h"
#include "assets/ScreenSpace.h"
#include "assets/Shader.h"
#include "assets/Texture.h"

namespace {

// A texture read and nothing else: the form the software renderer recognises as a copy.
const char* const copyVertexShader = "varying vec2 uv;\n"
                                     "void main() {\n"
                                     "    uv = gl_MultiTexCoord0.xy;\n"
                                     "    gl_Position = ftransform();\n"
                                     "}\n";
const char* const copyFragmentShader = "uniform sampler2D picture;\n"
                                       "varying vec2 uv;\n"
                                       "void main() { gl_FragColor = texture2D(picture, uv); }\n";

} // namespace

FullscreenPainter::FullscreenPainter() = default;
FullscreenPainter::~FullscreenPainter() = default;

void FullscreenPainter::release() {
    shader.reset();
    // Forgetting the refusal lets the next draw try to compile again.
    refused = false;
}

Shader* FullscreenPainter::copyShader() {
    // A failed build is remembered, so it is not repeated on each draw; callers then get null.
    if (!shader && !refused) {
        shader = std::make_unique<Shader>();
        shader->ok = shader->compileVertexShader(copyVertexShader) &&
                     shader->compileFragmentShader(copyFragmentShader) && shader->link();
        if (!shader->ok) {
            shader.reset();
            refused = true;
        }
    }
    return shader.get();
}

// False means that program 0, the fixed pipeline, is now in use.
bool FullscreenPainter::useCopyShader() {
    Shader* copy = copyShader();
    glUseProgram(copy ? copy->program : 0);
    return copy != nullptr;
}

void FullscreenPainter::drawQuad(Texture& picture, int wrap, float u0, float v0, float u1, float v1) {
    picture.bind();
    // Wrap modes belong to the bound texture, so they are set after the bind and stay with it
    // afterwards.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    drawScreenQuad(u0, v0, u1, v1);
}

void FullscreenPainter::draw(Texture& picture, bool clampEdges) {
    drawLayers(picture, clampEdges, nullptr, 0.0f, 0.0f, 1.0f, 1.0f);
}

void FullscreenPainter::drawWithAdded(Texture& base, bool clampBase, Texture& added, float u0, float v0,
                                      float u1, float v1) {
    drawLayers(base, clampBase, &added, u0, v0, u1, v1);
}

void FullscreenPainter::drawLayers(Texture& base, bool clampBase, Texture* added, float u0, float v0,
                                   float u1, float v1) {
    ColourOnlyGuard colourOnly;
    ScreenSpaceGuard screenSpace;
    // These groups cover the switches, the blend function and the colour changed below; the
    // program in use is not an attribute, so it is reset by hand at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    // The fixed pipeline by default multiplies the texture by this colour, so white leaves the
    // picture unchanged.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The shader's sampler is never set and so keeps its initial value 0, which is this unit.
    glActiveTexture(GL_TEXTURE0);
    Shader* copy = copyShader();
    glUseProgram(copy ? copy->program : 0);
    drawQuad(base, clampBase ? GL_CLAMP_TO_EDGE : static_cast<int>(base.wrap), 0.0f, 0.0f, 1.0f, 1.0f);
    if (added) {
        glEnable(GL_BLEND);
        // Plain addition: 0.5 and 0.7 make 1.2, which an ordinary 8-bit target stores as 1.0.
        glBlendFunc(GL_ONE, GL_ONE);
        drawQuad(*added, GL_CLAMP_TO_EDGE, u0, v0, u1, v1);
    }
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}
