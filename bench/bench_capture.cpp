// What a captured frame costs before the encoder sees it, at 1280 x 720 with the software
// renderer: reading it back (from the window or a framebuffer, in each byte order, straight into
// memory or through a pixel buffer object) and turning it into the encoder's YUV planes.
// Wall-clock time; the frame is finished (glFinish) before the clock runs.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/FrameBufferObject.h"
#include "capture/Yuv420.h"
#include "support/GLWindow.h"

namespace {

constexpr int width = 1280;
constexpr int height = 720;

struct Setup {
    GLTestWindow window;
    std::unique_ptr<FrameBufferObject> target;
    GLuint pbo = 0;
    bool ready = false;

    Setup() {
        if (!window.open(width, height))
            return;
        target = std::make_unique<FrameBufferObject>(width, height, true, false);
        glGenBuffers(1, &pbo);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo);
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 4, nullptr,
                     GL_STREAM_READ);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glViewport(0, 0, width, height);
        ready = target->complete && pbo != 0;
    }
    ~Setup() {
        if (pbo)
            glDeleteBuffers(1, &pbo);
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

// Something other than one colour in whatever is bound: stripes of changing colour.
void drawPicture() {
    glClearColor(0.2f, 0.1f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (int x = 0; x < width; x += 64) {
        const float share = static_cast<float>(x) / width;
        glScissor(x, 0, 32, height - x / 4);
        glClearColor(share, 0.5f, 1.0f - share, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glFinish();
}

// range(0): 0 the window's back buffer, 1 a framebuffer. range(1): 0 RGB, 1 RGBA, 2 BGRA.
// range(2): 0 into memory, 1 into a pixel buffer object, then mapped and one byte of each row read.
void BM_ReadBack(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    const bool fromFramebuffer = state.range(0) == 1;
    const GLenum format = state.range(1) == 0 ? GL_RGB : state.range(1) == 1 ? GL_RGBA : GL_BGRA;
    const bool throughPbo = state.range(2) == 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (fromFramebuffer)
        s.target->bind();
    glReadBuffer(fromFramebuffer ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const size_t stride = static_cast<size_t>(width) * (format == GL_RGB ? 3 : 4);
    unsigned sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drawPicture();
        state.ResumeTiming();
        if (throughPbo) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, s.pbo);
            glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, nullptr);
            const auto* mapped = static_cast<const uint8_t*>(glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
            for (int y = 0; mapped && y < height; ++y)
                sum += mapped[y * stride];
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        } else {
            glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels.data());
            for (int y = 0; y < height; ++y)
                sum += pixels[y * stride];
        }
    }
    benchmark::DoNotOptimize(sum);
    if (fromFramebuffer)
        s.target->unbind();
}
BENCHMARK(BM_ReadBack)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})
    ->ArgNames({"framebuffer", "order", "pbo"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Showing a finished frame in the window (a copy to the X server), which a capture can skip for
// the frames it does not preview.
void BM_SwapBuffers(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        drawPicture();
        state.ResumeTiming();
        SDL_GL_SwapBuffers();
        glFinish();
    }
}
BENCHMARK(BM_SwapBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of four-byte pixels (a gradient with some noise, so that nothing is uniform) into the
// encoder's planes, flipped on the way.
void BM_ToYuv420(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    uint32_t noise = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        pixels[i] = static_cast<uint8_t>((i / 4 % width) / 5 + (noise >> 28));
    }
    std::vector<uint8_t> out(yuv420Size(width, height));
    for (auto _ : state) {
        toYuv420(pixels.data(), width, height, PixelOrder::Bgra, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ToYuv420)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
