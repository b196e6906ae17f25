// Rewriting a VBODynamic of 100,000 vertices per frame through mapping, in ns per vertex,
// against the same rewrite of a plain array in memory. Needs a display (run under xvfb-run).
// Wall-clock time: with a software renderer the drawing runs on the driver's own threads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "assets/PolygonMesh.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "support/GLWindow.h"
#include "support/StdoutCapture.h"

namespace {

constexpr int vertexCount = 100000;

GLTestWindow& window() {
    static GLTestWindow instance;
    return instance;
}

bool openWindow() {
    static bool open = false;
    for (int attempt = 0; attempt < 5 && !open; ++attempt) {
        open = window().open(256, 256);
        if (!open)
            window().close();
    }
    return open;
}

// One frame's worth of positions along a moving wave, written with the bounds-checked setter.
void writeVertices(VBODynamic& buffer, float phase) {
    for (int i = 0; i < vertexCount; ++i) {
        const float x = static_cast<float>(i) * 0.00002f - 1.0f;
        buffer.setVertex(i, x, std::sin(x * 8.0f + phase) * 0.5f, 0.0f);
    }
}

void writeColors(VBODynamic& buffer, float phase) {
    for (int i = 0; i < vertexCount; ++i)
        buffer.setColor(i, 0.5f + 0.5f * std::sin(phase), static_cast<float>(i & 255) / 255.0f, 0.25f);
}

std::unique_ptr<VBODynamic> makeBuffer(int colorSize) {
    // The creation log is not part of what is measured.
    CoutCapture quiet;
    return std::make_unique<VBODynamic>(colorSize, 0, vertexCount, 0);
}

void perVertex(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * vertexCount);
    // Printed in seconds with an SI prefix: "4.5ns" is 4.5 ns per vertex.
    state.counters["per_vertex"] = benchmark::Counter(
        vertexCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Map, rewrite every position, unmap.
void BM_MapRewriteVertices(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    auto buffer = makeBuffer(0);
    float phase = 0.0f;
    for (auto _ : state) {
        buffer->map(VBODynamic::Vertices, GL_WRITE_ONLY);
        writeVertices(*buffer, phase);
        buffer->unmap(VBODynamic::Vertices);
        phase += 0.01f;
    }
    glFinish();
    perVertex(state);
}
BENCHMARK(BM_MapRewriteVertices)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole frame of a road-like effect: positions and colours rewritten, then drawn as points.
void BM_MapRewriteColorsAndDraw(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    auto buffer = makeBuffer(3);
    float phase = 0.0f;
    for (auto _ : state) {
        buffer->map(VBODynamic::Vertices, GL_WRITE_ONLY);
        writeVertices(*buffer, phase);
        buffer->unmap(VBODynamic::Vertices);
        buffer->map(VBODynamic::Colors, GL_WRITE_ONLY);
        writeColors(*buffer, phase);
        buffer->unmap(VBODynamic::Colors);
        glClear(GL_COLOR_BUFFER_BIT);
        buffer->drawArrays(0, GL_POINTS);
        glFinish();
        phase += 0.01f;
    }
    perVertex(state);
}
BENCHMARK(BM_MapRewriteColorsAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same positions written into an ordinary array: the floor for the rewrite alone.
void BM_RewritePlainArray(benchmark::State& state) {
    std::vector<float> vertices(static_cast<size_t>(vertexCount) * 3);
    float phase = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < vertexCount; ++i) {
            const float x = static_cast<float>(i) * 0.00002f - 1.0f;
            float* p = vertices.data() + 3 * i;
            p[0] = x;
            p[1] = std::sin(x * 8.0f + phase) * 0.5f;
            p[2] = 0.0f;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
        phase += 0.01f;
    }
    perVertex(state);
}
BENCHMARK(BM_RewritePlainArray)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
