#pragma once
// Opaque full-screen pictures drawn the way Mesa's software renderer draws them fastest: a plain
// texture read through a shader (fixed-function texturing never takes the fast path) into the
// colour of the bound framebuffer without its depth buffer. Far cheaper than the same layer drawn
// with fixed-function texturing into a framebuffer with depth (bench_fill_rate prices both); on
// other renderers the same pixels at about the same cost.
#include <memory>

class Shader;
class Texture;

class FullscreenPainter {
public:
    FullscreenPainter();
    ~FullscreenPainter();
    FullscreenPainter(const FullscreenPainter&) = delete;
    FullscreenPainter& operator=(const FullscreenPainter&) = delete;

    // `picture` over the whole viewport, replacing what was there: filtered as its bind() sets it
    // up, with clamped edges or with its own wrap mode.
    void draw(Texture& picture, bool clampEdges = true);
    // `base` as draw() puts it, then `added` summed on top with clamped edges, read from (u0, v0)
    // at the lower left corner to (u1, v1) at the upper right.
    void drawWithAdded(Texture& base, bool clampBase, Texture& added, float u0, float v0, float u1, float v1);
    // Makes the copy shader current for an opaque picture the caller draws under its own matrices
    // (white, no fog); false, with no program current, when the driver refused it.
    bool useCopyShader();
    // Frees the shader while the GL context still exists; the next draw builds it again.
    void release();

private:
    // The copy shader, built on first use; null when the driver refuses it (then the fixed
    // pipeline draws the same pictures).
    Shader* copyShader();
    void drawLayers(Texture& base, bool clampBase, Texture* added, float u0, float v0, float u1, float v1);
    // One quad over the viewport with texture coordinates from (u0, v0) to (u1, v1).
    static void drawQuad(Texture& picture, int wrap, float u0, float v0, float u1, float v1);

    std::unique_ptr<Shader> shader;
    bool refused = false;
};
