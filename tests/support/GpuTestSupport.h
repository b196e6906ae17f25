#pragma once
// Shared pieces of the GPU resource tests: a GL fixture, temporary folders, PNG fixtures,
// a progress bar that counts its steps, and the program-wide state they reset.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/ProgramState.h"
#include "assets/FrameBufferObject.h"
#include "assets/PngWriter.h"
#include "assets/Shader.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"
#include "stage/ProgressBar.h"
#include "stage/Screen.h"
#include "support/GLWindow.h"
#include "support/RuntimeTestSupport.h"
#include "support/TempDir.h"

// An 8-bit PNG in the folder; pixels top row first with the given channels (1 grey ... 4 RGBA).
inline void writeImage(const TempDir& dir, const std::string& name, int width, int height, int channels,
                       const std::vector<uint8_t>& pixels) {
    std::string error;
    ASSERT_TRUE(writePng(dir.file(name), width, height, channels, pixels, error)) << error;
}

inline std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program of the two sources, compiled and linked; null, the test failed with the compiler's
// log, when a step fails.
inline std::unique_ptr<Shader> linkedShader(const std::string& vertex, const std::string& fragment) {
    auto shader = std::make_unique<Shader>();
    if (shader->compileVertexShader(vertex) && shader->compileFragmentShader(fragment) && shader->link())
        return shader;
    ADD_FAILURE() << shader->log;
    return nullptr;
}

// Counts steps and draws without touching GL.
class CountingProgressBar : public ProgressBar {
public:
    explicit CountingProgressBar(int steps) : ProgressBar(steps) {}
    void draw() override { ++draws; }
    int draws = 0;
};

// The "system_parameters" set that the loading phases read.
class SystemParameters {
public:
    SystemParameters() { DemoState::shared.parameters = &set; }
    ~SystemParameters() { DemoState::shared.parameters = nullptr; }
    SystemParameters(const SystemParameters&) = delete;
    SystemParameters& operator=(const SystemParameters&) = delete;

    ParameterGroup& block(const std::string& name) {
        if (!set.has(name))
            set.insert(name, std::make_unique<ParameterGroup>());
        return *set.get(name);
    }

    ParameterGroupSet set;
};

// Opens a window with a GL context for each test, skips without a display, and leaves the
// program-wide state clean.
class GLTest : public ::testing::Test {
protected:
    static constexpr int windowWidth = 64;
    static constexpr int windowHeight = 64;

    void SetUp() override {
        resetProgramState();
        if (!window.open(windowWidth, windowHeight))
            GTEST_SKIP() << "no display for a GL context";
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
        windowFramebuffer = static_cast<GLuint>(bound);
        settings.width = windowWidth;
        settings.height = windowHeight;
        settings.near = 1.0f;
        settings.far = 800.0f;
        Screen::computeLetterbox(settings);
        Screen::setSettings(&settings);
    }
    void TearDown() override { resetProgramState(); }

    GLTestWindow window;
    ScreenSettings settings;
    // The window's own framebuffer: not always 0 (SDL's 1.2 layer draws through one of its own).
    GLuint windowFramebuffer = 0;
};
