#include "assets/Texture.h"

#include <GL/glew.h>
#include <GL/glu.h>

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

} // namespace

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
