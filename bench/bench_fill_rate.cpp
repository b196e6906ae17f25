// What one screen-filling quad costs at 1280 x 720 with the software renderer, by the way it is
// drawn: the price list the show's scenes are planned with (docs/show.md). Wall-clock time with
// glFinish, into the window's back buffer (which has a depth buffer) or into a framebuffer of the
// same size with or without one: without, Mesa's software renderer takes its fast path for plain
// texture reads through a shader.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <memory>

#include "assets/FrameBufferObject.h"
#include "assets/ScreenSpace.h"
#include "assets/Texture.h"
#include "support/GLWindow.h"

namespace {

constexpr int width = 1280;
constexpr int height = 720;

struct Setup {
    GLTestWindow window;
    std::unique_ptr<FrameBufferObject> source; // a full-size picture to copy
    std::unique_ptr<FrameBufferObject> target; // a full-size framebuffer to draw into
    std::unique_ptr<FrameBufferObject> flat;   // the same without depth buffer
    std::unique_ptr<FrameBufferObject> small;  // a quarter-size picture to scale up
    GLuint program = 0;
    bool ready = false;

    Setup() {
        if (!window.open(width, height))
            return;
        source = std::make_unique<FrameBufferObject>(width, height, false, false);
        target = std::make_unique<FrameBufferObject>(width, height, true, false);
        flat = std::make_unique<FrameBufferObject>(width, height, false, false);
        small = std::make_unique<FrameBufferObject>(width / 2, height / 2, false, false);
        // Something other than one colour, so that no path can skip the texture reads.
        for (FrameBufferObject* fbo : {source.get(), small.get()}) {
            fbo->bind();
            glClearColor(0.2f, 0.1f, 0.4f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glBegin(GL_TRIANGLES);
            glColor3f(1, 0, 1);
            glVertex2f(-1, -1);
            glColor3f(0, 1, 1);
            glVertex2f(1, -1);
            glColor3f(1, 1, 0);
            glVertex2f(0, 1);
            glEnd();
            fbo->unbind();
        }
        const char* vs =
            "varying vec2 uv; void main() { uv = gl_MultiTexCoord0.xy; gl_Position = gl_Vertex; }";
        const char* fs =
            "uniform sampler2D t; varying vec2 uv; void main() { gl_FragColor = texture2D(t, uv); }";
        GLuint v = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(v, 1, &vs, nullptr);
        glCompileShader(v);
        GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(f, 1, &fs, nullptr);
        glCompileShader(f);
        program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        glClearColor(0, 0, 0, 0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        // Unbinding the pictures above leaves the viewport of the last one (nothing here returns
        // it to the window's): without this the window figures would be for a quarter screen.
        glViewport(0, 0, width, height);
        ready = source->complete && target->complete && flat->complete && small->complete;
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

enum Way {
    ClearColourAndDepth,
    FlatOpaque,
    FlatBlended,
    CopyLinear,
    CopyNearest,
    CopyLinearBlendedAdd,
    ScaleUpQuarterLinear,
    CopyLinearShader,
    ScaleUpQuarterShader, // what the stage does at a screen scale of 0.5
    CopyLinearShaderBlendedAdd,
};

void BM_FullScreen(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    const auto way = static_cast<Way>(state.range(0));
    // 0: the window, 1: a framebuffer with depth buffer, 2: one without.
    FrameBufferObject* into = state.range(1) == 1   ? s.target.get()
                              : state.range(1) == 2 ? s.flat.get()
                                                    : nullptr;
    if (into)
        into->bind();
    const bool quarter = way == ScaleUpQuarterLinear || way == ScaleUpQuarterShader;
    FrameBufferObject* picture = quarter ? s.small.get() : s.source.get();
    const bool textured = way != ClearColourAndDepth && way != FlatOpaque && way != FlatBlended;
    if (textured) {
        picture->colorTexture->bind();
        if (way == CopyLinearShader || way == ScaleUpQuarterShader || way == CopyLinearShaderBlendedAdd)
            glUseProgram(s.program);
        const GLint filter = way == CopyNearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Clamped, as the show draws its framebuffers.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glEnable(GL_TEXTURE_2D);
    }
    if (way == FlatBlended) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (way == CopyLinearBlendedAdd || way == CopyLinearShaderBlendedAdd) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    glColor4f(1, 1, 1, way == FlatBlended ? 0.5f : 1.0f);
    for (auto _ : state) {
        if (way == ClearColourAndDepth)
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        else
            drawScreenQuad();
        glFinish();
    }
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (into)
        into->unbind();
    state.counters["frames_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void ways(benchmark::internal::Benchmark* b) {
    b->ArgNames({"way", "fbo"});
    for (int way = ClearColourAndDepth; way <= CopyLinearShaderBlendedAdd; ++way)
        for (int fbo : {0, 1, 2})
            b->Args({way, fbo});
}
BENCHMARK(BM_FullScreen)->Apply(ways)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
