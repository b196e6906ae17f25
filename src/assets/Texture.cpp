/*
 * Turns PNG images into GL textures, binds them for drawing and draws them. loadTexture decodes
 * and uploads an image, then scans its alpha into visibleBands; drawVisiblePart later cuts a quad
 * to those bands. bind() sets the sampling parameters again from the object's fields each time, so
 * a changed filter or wrap takes effect at the next bind. GL calls run throughout, so a context
 * must be current, also when a texture with a name is destroyed.
 */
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
    // A mipmapped texture ignores filter. Magnifying reads level 0 only, so it takes plain
    // GL_LINEAR.
    if (mipmapped) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    }
}

void Texture::bindOnUnit(int unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    bind();
}

// The shader's program must be current, because glUniform1i writes to the current one. A null
// shader or an unknown name gives location -1, which sets no uniform, but the texture is still
// bound on unit 0.
void Texture::bindSampler0(Shader* shader, const std::string& samplerName) {
    GLint location = shader ? glGetUniformLocation(shader->program, samplerName.c_str()) : -1;
    bindOnUnit(0);
    glUniform1i(location, 0);
}

void Texture::bindSampler1(Shader* shader, const std::string& samplerName) {
    GLint location = shader ? glGetUniformLocation(shader->program, samplerName.c_str()) : -1;
    bindOnUnit(1);
    glUniform1i(location, 1);
    // Unit 0 is selected again so that later texture calls that name no unit do not change unit 1.
    glActiveTexture(GL_TEXTURE0);
}

void Texture::drawFullscreen() {
    // Declared first, so it is destroyed last, after the quad is drawn and the texture unbound.
    ScreenSpaceGuard screenSpace;
    bind();
    drawScreenQuad();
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
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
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
    // gluBuild2DMipmaps fills the whole chain of levels that the mipmapped minifying filter needs;
    // glTexImage2D fills level 0 only.
    if (mipmap)
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, image.width, image.height, format, GL_UNSIGNED_BYTE,
                          image.pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.width, image.height, 0, format,
                     GL_UNSIGNED_BYTE, image.pixels.data());
}

// The visible bands of an RGBA picture (see Texture::visibleBands). Rows are counted from the
// bottom, as the texture holds them.
void findVisibleBands(const PngImage& image, int margin, Texture& texture) {
    // Returning here keeps the default band over the whole picture, so an image without alpha is
    // drawn in full.
    if (image.bpp != 32 || image.width <= 0 || image.height <= 0)
        return;
    const int w = image.width;
    const int h = image.height;
    // The visible columns of each row, [first, last]; first > last when the row is empty.
    std::vector<std::pair<int, int>> rows(static_cast<size_t>(h), {w, -1});
    for (int y = 0; y < h; ++y) {
        // Rows are packed without padding, four bytes per texel with alpha last.
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            if (row[x * 4 + 3] == 0)
                continue;
            // Starting from {w, -1}, the first visible texel sets both ends; visible texels at x =
            // 3 and x = 7 leave {3, 7}.
            rows[y].first = std::min(rows[y].first, x);
            rows[y].second = std::max(rows[y].second, x);
        }
    }
    constexpr int bandCount = 8;
    // Drops the default band, so a fully transparent picture ends with none and drawVisiblePart
    // draws nothing.
    texture.visibleBands.clear();
    for (int band = 0; band < bandCount; ++band) {
        // Integer division spreads the rows without gaps: h = 100 gives bands starting at 0, 12,
        // 25, 37 and so on. With fewer than 8 rows some bands are empty and skipped.
        int r0 = band * h / bandCount;
        int r1 = (band + 1) * h / bandCount; // exclusive
        if (r0 == r1)
            continue;
        // Texels up to `margin` rows beyond the band still bleed into it when filtered.
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = std::max(0, r0 - margin); y < std::min(h, r1 + margin); ++y) {
            if (rows[y].first > rows[y].second)
                continue;
            x0 = std::min(x0, rows[y].first);
            x1 = std::max(x1, rows[y].second);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        if (x1 < 0)
            continue;
        // Trims the band to the rows that show plus the margin. For rows 12 to 25 (exclusive),
        // margin 1 and content in rows 20 to 22, it becomes 19 to 24. At least one row always
        // remains, since the scan went only margin rows beyond the band.
        r0 = std::max(r0, y0 - margin);
        r1 = std::min(r1, y1 + 1 + margin);
        // The right edge is exclusive, hence the + 1: in a picture 64 wide, columns 10 to 20 with
        // margin 1 give 9/64 and 22/64.
        const Texture::Band next{static_cast<float>(r0) / h, static_cast<float>(r1) / h,
                                 static_cast<float>(std::max(0, x0 - margin)) / w,
                                 static_cast<float>(std::min(w, x1 + 1 + margin)) / w};
        // Neighbours of the same width make one band.
        Texture::Band* last = texture.visibleBands.empty() ? nullptr : &texture.visibleBands.back();
        // Exact comparison works because equal texel edges go through the same division. Where
        // trimming left a gap, v1 and v0 differ and the bands stay apart.
        if (last && last->v1 == next.v0 && last->u0 == next.u0 && last->u1 == next.u1)
            last->v1 = next.v1;
        else
            texture.visibleBands.push_back(next);
    }
}

} // namespace

void drawVisiblePart(const Texture& texture, const float corners[4][3], float u0, float v0, float u1,
                     float v1) {
    // An empty span would divide by zero in the mapping below.
    if (u0 == u1 || v0 == v1)
        return;
    // A point of the quad by its texture coordinates: the quad maps them linearly.
    auto vertex = [&](float u, float v) {
        // This holds for mirrored quads too: with u0 = 1 and u1 = 0, u = 0.25 gives s = 0.75.
        const float s = (u - u0) / (u1 - u0);
        const float t = (v - v0) / (v1 - v0);
        float p[3];
        for (int i = 0; i < 3; ++i) {
            const float bottom = corners[0][i] + s * (corners[1][i] - corners[0][i]);
            const float top = corners[3][i] + s * (corners[2][i] - corners[3][i]);
            p[i] = bottom + t * (top - bottom);
        }
        // glVertex emits the point with the current texture coordinate, so the coordinate goes
        // first.
        glTexCoord2f(u, v);
        glVertex3fv(p);
    };
    std::vector<Texture::Band> parts; // the bands cut to the quad, bottom up
    for (const Texture::Band& band : texture.visibleBands) {
        // The inner min and max put a mirrored range in ascending order: v from 0.5 to 0 against a
        // band from 0.25 to 0.75 leaves 0.25 to 0.5.
        const Texture::Band part{std::max(std::min(v0, v1), band.v0), std::min(std::max(v0, v1), band.v1),
                                 std::max(std::min(u0, u1), band.u0), std::min(std::max(u0, u1), band.u1)};
        if (part.u0 < part.u1 && part.v0 < part.v1)
            parts.push_back(part);
    }
    // Where a narrower band meets a wider one, the wider one's edge gets corners at the same
    // points, so that the two share an exact edge and no pixel along it is drawn twice or missed.
    auto edge = [&parts](size_t i, float v, bool below) {
        // For a part spanning u 0.2 to 0.8 below one spanning 0.4 to 0.6, the top edge becomes
        // 0.2, 0.4, 0.6, 0.8.
        std::vector<float> us{parts[i].u0, parts[i].u1};
        for (const Texture::Band& other : parts)
            if ((below ? other.v1 : other.v0) == v)
                for (const float u : {other.u0, other.u1})
                    if (u > parts[i].u0 && u < parts[i].u1)
                        us.push_back(u);
        std::sort(us.begin(), us.end());
        us.erase(std::unique(us.begin(), us.end()), us.end());
        return us;
    };
    // The corners go round in the quad's own order, so that face culling sees the same side.
    const bool turned = (u1 < u0) != (v1 < v0);
    std::vector<std::pair<float, float>> outline;
    for (size_t i = 0; i < parts.size(); ++i) {
        outline.clear();
        // Along the bottom from left to right, then back along the top from right to left, which
        // closes the outline without crossing.
        for (const float u : edge(i, parts[i].v0, true))
            outline.emplace_back(u, parts[i].v0);
        const std::vector<float> top = edge(i, parts[i].v1, false);
        for (auto u = top.rbegin(); u != top.rend(); ++u)
            outline.emplace_back(*u, parts[i].v1);
        // Mirroring on one axis reverses the winding; mirroring on both is a half turn and keeps
        // it.
        if (turned)
            std::reverse(outline.begin(), outline.end());
        // A polygon rather than a quad, because edge() may have added corners.
        glBegin(GL_POLYGON);
        for (const auto& [u, v] : outline)
            vertex(u, v);
        glEnd();
    }
}

std::unique_ptr<Texture> loadTexture(const std::string& path, uint32_t target, bool mipmap) {
    PngImage image;
    if (!loadPng(path, image) || !image.decoded)
        return nullptr;

    auto texture = std::make_unique<Texture>();
    glGenTextures(1, &texture->id);
    // Rows of RGB are tightly packed. At GL's default alignment of 4, a row of 5 texels (15 bytes)
    // would be read as 16 and skew the picture. The setting stays in force after the call.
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
    // The bands are found now because the decoded pixels go when image leaves scope.
    if (target == GL_TEXTURE_2D)
        findVisibleBands(image, mipmap ? 4 : 1, *texture);
    return texture;
}

// The contents are undefined until something is rendered. Target stays GL_TEXTURE_2D from the
// constructor, and visibleBands keeps the whole picture, as nothing scans what is drawn later.
std::unique_ptr<Texture> createRenderTexture(int width, int height) {
    auto texture = std::make_unique<Texture>();
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Given as BGRA, the driver keeps the texture in the order of the window's pixels: Mesa's
    // software renderer then copies and scales it on its fast path (bench_fill_rate).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->width = width;
    texture->height = height;
    texture->bpp = 32;
    return texture;
}
