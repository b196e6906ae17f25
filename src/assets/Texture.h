#pragma once
// An OpenGL texture: a decoded PNG image or the colour target of a framebuffer object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Shader;

class Texture {
public:
    Texture();
    // Deletes the GL texture name.
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Enables and binds the target, sets wrap, environment mode and filters.
    void bind();
    // Attach to a sampler uniform of the current program on texture unit 0 or 1.
    void bindSampler0(Shader* shader, const std::string& samplerName);
    void bindSampler1(Shader* shader, const std::string& samplerName);
    // bind() on texture unit `unit`, which stays selected; for a sampler whose location the caller
    // keeps (Shader::setSampler).
    void bindOnUnit(int unit);
    // Draws the texture over the whole viewport with identity matrices.
    void drawFullscreen();
    std::string toString() const;

    uint32_t id = 0;
    std::string file;
    int width = 0;
    int height = 0;
    int bpp = 0;
    int fileSize = 0;
    uint32_t target; // GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_3D
    uint32_t filter; // used by bind when not mipmapped
    bool mipmapped = false;
    uint32_t wrap; // S and T wrap mode set by bind

    // The part of the picture that is not fully transparent, in texture coordinates, as a stack of
    // horizontal bands from the bottom up, each as wide as the texels that show in it and its
    // neighbouring rows, plus a margin for filtering (one texel; four with mipmaps, whose smaller
    // levels blur the edges out: exact where the picture is drawn at a quarter of its size or
    // larger). Empty when nothing shows; one band over the whole picture unless it is RGBA.
    struct Band {
        float v0, v1, u0, u1;
    };
    std::vector<Band> visibleBands{{0.0f, 1.0f, 0.0f, 1.0f}};
};

// Draws a parallelogram (a rectangle in 3D will do) whose texture coordinates span [u0, u1] x [v0, v1], cut
// down to the visible bands of the texture: a software renderer pays for every pixel a quad covers,
// transparent or not. corners are the positions at (u0, v0), (u1, v0), (u1, v1) and (u0, v1); u1 < u0
// draws the picture mirrored. The texture is bound by the caller; wrapped filtering along the cut
// edges is lost.
void drawVisiblePart(const Texture& texture, const float corners[4][3], float u0, float v0, float u1,
                     float v1);

// Decodes and uploads the PNG at the path. Null when the file cannot be opened or decoded.
// target is GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_3D (3D: a name only, no image).
std::unique_ptr<Texture> loadTexture(const std::string& path, uint32_t target, bool mipmap);

// An RGBA texture without data for a framebuffer object to render into.
std::unique_ptr<Texture> createRenderTexture(int width, int height);
