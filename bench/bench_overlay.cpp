// What the rehearsal overlay costs a frame in a 1280x720 window with the software renderer: a frame
// that only clears the window, the same with the overlay hidden (its frame time still recorded), and
// with it shown (six running effects, a full graph of 5 s at 60 frames/s). Wall-clock time up to the
// end of glFinish. The three run interleaved in random order, ten times each; compare the medians.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <string>
#include <vector>

#include "core/RehearsalOverlay.h"
#include "support/GLWindow.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

enum Overlay { None, Hidden, Shown };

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
    static bool open = window.open(kWidth, kHeight);
    if (!open) {
        state.SkipWithError(("no GL window: " + window.error).c_str());
        return;
    }
    const auto mode = static_cast<Overlay>(state.range(0));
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
        if (mode != None) {
            overlay.draw(facts, kWidth, kHeight, 1000.0 / 60.0);
            overlay.recordFrame(ticks += 17, 12.0);
        }
        glFinish();
    }
    state.SetLabel(mode == None ? "clear only" : mode == Hidden ? "overlay hidden" : "overlay shown");
}
BENCHMARK(BM_Frame)
    ->Arg(None)
    ->Arg(Hidden)
    ->Arg(Shown)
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
