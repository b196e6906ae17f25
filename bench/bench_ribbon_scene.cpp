// One frame of the ribbon scene at 1280 x 720, piece by piece, in milliseconds: the ribbons and
// floor drawn into a framebuffer with depth, the shader blend of two framebuffers onto the
// window (which also clears both), and, for scale, only clearing the same two framebuffers.
// Needs a display (run under xvfb-run). Wall-clock time with glFinish: with a software
// renderer the drawing runs on the driver's own threads.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "effects/BlendEffect.h"
#include "effects/NeonRibbonEffect.h"
#include "runtime/CurrentPools.h"
#include "script/ParameterGroup.h"
#include "stage/Screen.h"
#include "support/GLWindow.h"

namespace {

constexpr int width = 1280;
constexpr int height = 720;
const std::string resources = std::string(SHOWCORE_SOURCE_DIR) + "/resources/";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The window, the pools and both effects, made once for every benchmark.
struct Scene {
    GLTestWindow window;
    ScreenSettings settings;
    DataTexturePool textures;
    DataShaderPool shaders;
    DataFBOPool fbos;
    ParameterGroup ribbonParams;
    NeonRibbonEffect showRibbons;
    ParameterGroup showParams;
    ParameterGroup blendParams;
    NeonRibbonEffect ribbons;
    BlendEffect blend;
    bool ready = false;

    Scene() {
        if (!window.open(width, height))
            return;
        settings.width = width;
        settings.height = height;
        Screen::computeLetterbox(settings);
        Screen::setSettings(&settings);
        Screen::applyViewport();

        // The set-up log is not part of what is measured.
        std::ostringstream quiet;
        std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
        textures.addTexture("checkerfloor",
                            loadTexture(resources + "graphics/checkerfloor.png", GL_TEXTURE_2D, true));
        auto shader = std::make_unique<Shader>();
        const bool built = shader->compileVertexShader(readText(resources + "shaders/screenblend.vert")) &&
                           shader->compileFragmentShader(readText(resources + "shaders/screenblend.frag")) &&
                           shader->link();
        shaders.addShader("screenblend", std::move(shader));
        fbos.addFBO("ribbons", std::make_unique<FrameBufferObject>(width, height, true, false));
        fbos.addFBO("picture", std::make_unique<FrameBufferObject>(width, height, false, false));
        CurrentPools::textures = &textures;
        CurrentPools::shaders = &shaders;
        CurrentPools::fbos = &fbos;

        ribbonParams.set("checkerfloor", "checkerfloor");
        ribbons.params = &ribbonParams;
        ribbons.init();
        ParameterGroup interval;
        interval.set("p2", "00:00:000");
        interval.set("p3", "00:26:000");
        ribbons.callMethod("setTimeInterval", &interval);
        // The show's look: coloured lines with a trail over a large level floor, under a ceiling.
        for (const auto& [name, value] :
             std::initializer_list<std::pair<const char*, const char*>>{{"checkerfloor", "checkerfloor"},
                                                                        {"octaves", "2"},
                                                                        {"color1", "1.0, 0.2, 0.75, 1.0"},
                                                                        {"color2", "0.15, 0.85, 1.0, 1.0"},
                                                                        {"turnspeed", "0.006"},
                                                                        {"level", "true"},
                                                                        {"pitch", "-8.0"},
                                                                        {"heightscale", "0.4"},
                                                                        {"tip", "0.0, -4.0, -4.0"},
                                                                        {"trail", "1600"},
                                                                        {"floorsize", "800.0"},
                                                                        {"ceiling", "-0.3"}})
            showParams.set(name, value);
        showRibbons.params = &showParams;
        showRibbons.init();
        showRibbons.callMethod("setTimeInterval", &interval);

        blendParams.set("shader", "screenblend");
        blendParams.set("opacity", "1.0");
        blend.params = &blendParams;
        blend.init();
        ParameterGroup buffers;
        buffers.set("p2", "ribbons");
        buffers.set("p3", "picture");
        blend.callMethod("setBuffers", &buffers);
        std::cout.rdbuf(saved);
        ready = built && blend.buffersSet && fbos.getFBO("ribbons")->complete;
    }
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void perFrame(benchmark::State& state) {
    state.counters["frames_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

// Half grown: 2500 segments per ribbon, the floor under them. Argument 0: the effect's original
// look; 1: the show's (a 1600-point trail, a floor 20 times as wide, a clip plane).
void BM_RibbonsIntoFramebuffer(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no display for a GL context, or the scene's resources are missing");
        return;
    }
    FrameBufferObject* target = s.fbos.getFBO("ribbons");
    uint32_t time = 13000;
    for (auto _ : state) {
        target->bind();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        NeonRibbonEffect& effect = state.range(0) == 0 ? s.ribbons : s.showRibbons;
        effect.lastDrawTime = time - 16;
        effect.draw(time);
        target->unbind();
        glFinish();
    }
    perFrame(state);
}
BENCHMARK(BM_RibbonsIntoFramebuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlendTwoFramebuffers(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no display for a GL context, or the scene's resources are missing");
        return;
    }
    for (auto _ : state) {
        s.blend.draw(0);
        glFinish();
    }
    perFrame(state);
}
BENCHMARK(BM_BlendTwoFramebuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

// What any scene with two full-size framebuffers pays.
void BM_ClearTwoFramebuffers(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no display for a GL context, or the scene's resources are missing");
        return;
    }
    for (auto _ : state) {
        for (const char* name : {"ribbons", "picture"}) {
            FrameBufferObject* target = s.fbos.getFBO(name);
            target->bind();
            glClear(target->hasDepth ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT);
            target->unbind();
        }
        glFinish();
    }
    perFrame(state);
}
BENCHMARK(BM_ClearTwoFramebuffers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
