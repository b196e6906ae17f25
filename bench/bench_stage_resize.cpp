// What one change of `scale = auto` costs before anything is drawn: the shipped script's
// framebuffers (those that follow the stage) and the stage itself resized in place, from each
// step to the next, in a 1280x720 window with the software renderer. Wall-clock time with glFinish.
// Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "assets/DataFBOPool.h"
#include "assets/FrameBufferObject.h"
#include "base/TextUtils.h"
#include "loading/LoadPhases.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "stage/RenderStage.h"
#include "stage/ScaleController.h"
#include "stage/Screen.h"
#include "support/GLWindow.h"

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The "framebuffers" block of the shipped script, entry by entry.
std::unique_ptr<ParameterGroup> shippedFramebuffers() {
    auto group = std::make_unique<ParameterGroup>();
    std::ifstream in(SHOWCORE_SOURCE_DIR "/resources/scripts/demoscript.txt");
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        const size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        line = trim(line);
        if (line == "framebuffers {")
            inside = true;
        else if (inside && line == "}")
            break;
        else if (inside && !line.empty()) {
            const size_t eq = line.find('=');
            const size_t end = line.find(';');
            if (eq != std::string::npos && end != std::string::npos)
                group->set(trim(line.substr(0, eq)), trim(line.substr(eq + 1, end - eq - 1)));
        }
    }
    return group;
}

struct Setup {
    GLTestWindow window;
    ScreenSettings settings;
    ParameterGroupSet parameters;
    DataFBOPool pool;
    std::unique_ptr<FrameBufferObject> stage; // as RenderStage keeps it
    int followers = 0;
    bool ready = false;

    Setup() {
        if (!window.open(1280, 720))
            return;
        settings.width = 1280;
        settings.height = 720;
        Screen::computeLetterbox(settings);
        Screen::setSettings(&settings);
        auto block = shippedFramebuffers();
        followers = block->size();
        parameters.insert("framebuffers", std::move(block));
        DemoState::shared.parameters = &parameters;
        CurrentPools::fbos = &pool;
        NullBuffer nothing;
        std::streambuf* saved = std::cout.rdbuf(&nothing);
        std::string message;
        ready = createFramebufferPhase(message) && followers > 0;
        std::cout.rdbuf(saved);
        stage =
            std::make_unique<FrameBufferObject>(settings.viewportWidth, settings.viewportHeight, true, false);
        ready = ready && stage->complete;
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

// From one step of the scale to the next, round the steps and back: 1, 0.85, ... 0.5, ... 0.85.
// With `firstUse`, the frame after the change also binds the stage and one full-size framebuffer
// with depth (the bloom's source), which clears them: what a scene that uses them pays once.
void scaleChange(benchmark::State& state, bool firstUse) {
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no GL window or the shipped framebuffers did not load");
        return;
    }
    FrameBufferObject* scene = s.pool.find("scene");
    const auto& steps = ScaleController::steps;
    size_t at = 0;
    int direction = 1;
    for (auto _ : state) {
        if (at + 1 == steps.size())
            direction = -1;
        else if (at == 0)
            direction = 1;
        at += direction;
        const int width = RenderStage::stageSize(s.settings.viewportWidth, steps[at]);
        const int height = RenderStage::stageSize(s.settings.viewportHeight, steps[at]);
        benchmark::DoNotOptimize(s.pool.followStage(width, height));
        s.stage->resize(width, height);
        if (firstUse)
            for (FrameBufferObject* used : {s.stage.get(), scene})
                if (used) {
                    used->bind();
                    used->unbind();
                }
        glFinish();
    }
    state.counters["framebuffers"] = s.followers + 1;
}

void BM_ScaleChange(benchmark::State& state) {
    scaleChange(state, false);
}
void BM_ScaleChangeAndFirstUse(benchmark::State& state) {
    scaleChange(state, true);
}
BENCHMARK(BM_ScaleChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScaleChangeAndFirstUse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
