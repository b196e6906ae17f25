// Loading the shipped PNGs through the graphics path (read, decode, upload) against libpng's
// decode alone on the same bytes. The ratio shows what file reading and the GL upload add.
// Needs a display (run under xvfb-run); the GL case is skipped without one.
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/PngLoader.h"
#include "assets/Texture.h"
#include "base/FileReader.h"

namespace {

std::vector<std::string> shippedPngs() {
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(SHOWCORE_SOURCE_DIR) / "resources/graphics";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".png")
            files.push_back(entry.path().string());
    return files;
}

bool openWindow() {
    static bool opened = false;
    if (opened)
        return true;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            continue;
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        opened = SDL_SetVideoMode(64, 64, 32, SDL_OPENGL) != nullptr && glewInit() == GLEW_OK;
    }
    return opened;
}

void reportSizes(benchmark::State& state, const std::vector<std::string>& files, int64_t bytes) {
    state.counters["files"] = static_cast<double>(files.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// libpng alone: the bytes are already in memory.
void BM_DecodeOnly(benchmark::State& state) {
    const std::vector<std::string> files = shippedPngs();
    std::vector<std::vector<uint8_t>> contents;
    int64_t bytes = 0;
    for (const std::string& file : files) {
        FileReader reader(file);
        contents.push_back(reader.bytes);
        bytes += reader.size;
    }
    for (auto _ : state) {
        for (const auto& content : contents) {
            PngImage image;
            decodePng(content.data(), content.size(), image);
            benchmark::DoNotOptimize(image.pixels.data());
        }
    }
    reportSizes(state, files, bytes);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

// The whole graphics path per file: read, decode, generate the name, upload.
void BM_LoadTexture(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    const std::vector<std::string> files = shippedPngs();
    int64_t bytes = 0;
    for (const std::string& file : files)
        bytes += static_cast<int64_t>(std::filesystem::file_size(file));
    for (auto _ : state) {
        for (const std::string& file : files) {
            std::unique_ptr<Texture> texture = loadTexture(file, GL_TEXTURE_2D, false);
            benchmark::DoNotOptimize(texture.get());
        }
        glFinish(); // the upload is done when the driver says so
    }
    reportSizes(state, files, bytes);
}
BENCHMARK(BM_LoadTexture)->Unit(benchmark::kMillisecond);

// The same with a mipmap chain built by GLU, as GEN_MIPMAP entries do.
void BM_LoadTextureMipmapped(benchmark::State& state) {
    if (!openWindow()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    const std::vector<std::string> files = shippedPngs();
    for (auto _ : state) {
        for (const std::string& file : files) {
            std::unique_ptr<Texture> texture = loadTexture(file, GL_TEXTURE_2D, true);
            benchmark::DoNotOptimize(texture.get());
        }
        glFinish();
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_LoadTextureMipmapped)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
