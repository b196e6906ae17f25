// What the rehearsal overlay costs a frame in a 1280x720 window with the software renderer: a frame
// without it, the same with the overlay hidden (its frame time still recorded), and with it shown
// (six running effects, a full graph of 5 s at 60 frames/s). The frame either only clears the window
// or, as every frame of a show does, also covers it with a picture (one textured full-window quad):
// on a cleared-only frame the renderer skips work that any drawing brings back, which the overlay
// would be charged for. The window has no depth buffer, as the show's window when it draws through
// a stage (the shipped script's `scale = auto`); WINDOW_DEPTH=16 gives it one, as with --scale=1.
// Wall-clock time up to the end of glFinish. The cases run interleaved in random order, ten times
// each; compare the medians.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rehearsal/RehearsalOverlay.h"
#include "support/GLWindow.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

enum Overlay { None, Hidden, Shown };
enum Background { ClearOnly, Picture };

// A 1280x720 picture with something in every texel, drawn over the whole window.
class WindowPicture {
public:
    WindowPicture() {
        std::vector<unsigned char> texels(static_cast<size_t>(kWidth) * kHeight * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<unsigned char>((i * 7) ^ (i >> 11));
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~WindowPicture() { glDeleteTextures(1, &texture); }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    void draw() const {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }

private:
    GLuint texture = 0;
};

OverlayFacts sceneFacts() {
    OverlayFacts facts;
    facts.time = 130500;
    facts.bpm = "120";
    facts.checkpoints = {0, 64000, 128000, 144000};
    facts.looping = true;
    facts.loopFrom = 128000;
    facts.loopTo = 144000;
    facts.scale = 0.85f;
    facts.running = {{5, "sky", "DisplayTexture", "fbSky"},
                     {10, "carpet", "PixelCarpetEffect", "screen"},
                     {30, "sparks", "ParticleSystemEffect", "screen"},
                     {50, "bloom", "BloomEffect", "fbGlow"},
                     {94, "whiteout", "FadeEffect", "screen"},
                     {95, "curtain", "FadeEffect", "screen"}};
    return facts;
}

void BM_Frame(benchmark::State& state) {
    static GLTestWindow window;
    static const char* depth = std::getenv("WINDOW_DEPTH");
    static bool open = window.open(kWidth, kHeight, depth ? std::atoi(depth) : 0);
    if (!open) {
        state.SkipWithError(("no GL window: " + window.error).c_str());
        return;
    }
    const auto mode = static_cast<Overlay>(state.range(0));
    const auto background = static_cast<Background>(state.range(1));
    static WindowPicture picture;
    RehearsalOverlay overlay;
    if (mode == Shown)
        overlay.toggle();
    const OverlayFacts facts = sceneFacts();
    uint32_t ticks = 0;
    for (int i = 0; i < 300; ++i)
        overlay.recordFrame(ticks += 17, i % 7 == 0 ? 25.0 : 12.0);
    glClearColor(0.3f, 0.1f, 0.4f, 1.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (background == Picture)
            picture.draw();
        if (mode != None) {
            overlay.draw(facts, kWidth, kHeight, 1000.0 / 60.0);
            overlay.recordFrame(ticks += 17, 12.0);
        }
        glFinish();
    }
    state.SetLabel(std::string(background == Picture ? "picture, " : "clear only, ") +
                   (mode == None     ? "no overlay"
                    : mode == Hidden ? "overlay hidden"
                                     : "overlay shown"));
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{None, Hidden, Shown}, {ClearOnly, Picture}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Alternating: the repetitions of the three cases run interleaved in random order.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
