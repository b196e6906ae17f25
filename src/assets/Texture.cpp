#include "assets/Texture.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>

#include "assets/GLError.h"
#include "assets/PngLoader.h"
#include "assets/ScreenSpace.h"
#include "assets/Shader.h"
#include "base/TextUtils.h"

Texture::Texture() : target(GL_TEXTURE_2D), filter(GL_LINEAR), wrap(GL_REPEAT) {}

Texture::~Texture() {
    if (id != 0)
        glDeleteTextures(1, &id);
}

void Texture::bind() {
    glEnable(target);
    glBindTexture(target, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (mipmapped) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    }
}

void Texture::bindSampler0(Shader* shader, const std::string& samplerName) {
    GLint location = shader ? glGetUniformLocation(shader->program, samplerName.c_str()) : -1;
    glActiveTexture(GL_TEXTURE0);
    bind();
    glUniform1i(location, 0);
}

void Texture::bindSampler1(Shader* shader, const std::string& samplerName) {
    GLint location = shader ? glGetUniformLocation(shader->program, samplerName.c_str()) : -1;
    glActiveTexture(GL_TEXTURE1);
    bind();
    glUniform1i(location, 1);
    glActiveTexture(GL_TEXTURE0);
}

void Texture::drawFullscreen() {
    ScreenSpaceGuard screenSpace;
    bind();
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glEnd();
    glBindTexture(target, 0);
    glDisable(target);
}

std::string Texture::toString() const {
    std::string text = "Texture {file='" + file + "',id=" + unsignedToString(id) + "',size='" +
                       intToString(width) + "," + intToString(height) + "',bpp='" + intToString(bpp) + "'";
    if (mipmapped)
        text += " mipmapped ";
    text += "dimtype=";
    if (target == GL_TEXTURE_1D)
        text += "GL_TEXTURE_1D ";
    else if (target == GL_TEXTURE_2D)
        text += "GL_TEXTURE_2D ";
    else if (target == GL_TEXTURE_3D)
        text += "GL_TEXTURE_3D ";
    return text + "}\n";
}

namespace {

void upload1D(const PngImage& image) {
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // A 1D texture is meant to come from a one-row (or one-column) image: its line is the longer side.
    const GLsizei length = image.width > image.height ? image.width : image.height;
    if (image.bpp == 32)
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, length, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    else if (image.bpp == 24)
        glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, length, 0, GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
}

void upload2D(const PngImage& image, bool mipmap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GLenum format;
    GLint components;
    if (image.bpp == 32) {
        format = GL_RGBA;
        components = 4;
    } else if (image.bpp == 24) {
        format = GL_RGB;
        components = 3;
    } else {
        return;
    }
    if (mipmap)
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, image.width, image.height, format, GL_UNSIGNED_BYTE,
                          image.pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width, image.height, 0, format,
                     GL_UNSIGNED_BYTE, image.pixels.data());
}

// The box of the texels whose alpha is not zero, one texel wider on every side.
void findVisiblePart(const PngImage& image, Texture& texture) {
    if (image.bpp != 32 || image.width <= 0 || image.height <= 0)
        return;
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width * 4];
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] == 0)
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) {
        texture.visibleU0 = 1.0f;
        texture.visibleU1 = 0.0f;
        return;
    }
    const float w = static_cast<float>(image.width);
    const float h = static_cast<float>(image.height);
    texture.visibleU0 = std::max(0.0f, static_cast<float>(x0 - 1) / w);
    texture.visibleU1 = std::min(1.0f, static_cast<float>(x1 + 2) / w);
    texture.visibleV0 = std::max(0.0f, static_cast<float>(y0 - 1) / h);
    texture.visibleV1 = std::min(1.0f, static_cast<float>(y1 + 2) / h);
}

} // namespace

void drawVisiblePart(const Texture& texture, const float corners[4][3], float u0, float v0, float u1,
                     float v1) {
    const float cu0 = std::max(u0, texture.visibleU0);
    const float cu1 = std::min(u1, texture.visibleU1);
    const float cv0 = std::max(v0, texture.visibleV0);
    const float cv1 = std::min(v1, texture.visibleV1);
    if (cu0 >= cu1 || cv0 >= cv1 || u0 == u1 || v0 == v1)
        return;
    // A point of the quad by its texture coordinates: the quad maps them linearly.
    auto vertex = [&](float u, float v) {
        const float s = (u - u0) / (u1 - u0);
        const float t = (v - v0) / (v1 - v0);
        float p[3];
        for (int i = 0; i < 3; ++i) {
            const float bottom = corners[0][i] + s * (corners[1][i] - corners[0][i]);
            const float top = corners[3][i] + s * (corners[2][i] - corners[3][i]);
            p[i] = bottom + t * (top - bottom);
        }
        glTexCoord2f(u, v);
        glVertex3fv(p);
    };
    glBegin(GL_QUADS);
    vertex(cu0, cv0);
    vertex(cu1, cv0);
    vertex(cu1, cv1);
    vertex(cu0, cv1);
    glEnd();
}

void drawFullscreenWithAdded(Texture& base, bool clampBase, const Texture& added, float u0, float v0,
                             float u1, float v1) {
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    {
        ScreenSpaceGuard screenSpace;
        glActiveTexture(GL_TEXTURE0);
        base.bind();
        if (clampBase) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glActiveTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, added.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        glBegin(GL_QUADS);
        for (const auto& c : corners) {
            glMultiTexCoord2f(GL_TEXTURE0, c[0], c[1]);
            glMultiTexCoord2f(GL_TEXTURE1, c[0] == 0.0f ? u0 : u1, c[1] == 0.0f ? v0 : v1);
            glVertex2f(c[0] * 2.0f - 1.0f, c[1] * 2.0f - 1.0f);
        }
        glEnd();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

std::unique_ptr<Texture> loadTexture(const std::string& path, uint32_t target, bool mipmap) {
    PngImage image;
    if (!loadPng(path, image) || !image.decoded)
        return nullptr;

    auto texture = std::make_unique<Texture>();
    glGenTextures(1, &texture->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (target == GL_TEXTURE_1D) {
        glBindTexture(GL_TEXTURE_1D, texture->id);
        upload1D(image);
    } else if (target == GL_TEXTURE_2D) {
        glBindTexture(GL_TEXTURE_2D, texture->id);
        upload2D(image, mipmap);
    }
    drainGLErrors(path);

    texture->file = path;
    texture->width = image.width;
    texture->height = image.height;
    texture->bpp = image.bpp;
    texture->fileSize = image.fileSize;
    texture->target = target;
    texture->mipmapped = mipmap;
    // Mipmaps blur transparent borders into the picture, so only unmipmapped pictures are cut.
    if (target == GL_TEXTURE_2D && !mipmap)
        findVisiblePart(image, *texture);
    return texture;
}

std::unique_ptr<Texture> createRenderTexture(int width, int height) {
    auto texture = std::make_unique<Texture>();
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->width = width;
    texture->height = height;
    texture->bpp = 32;
    return texture;
}
