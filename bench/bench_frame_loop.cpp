// The engine's own cost per frame: an empty-timeline demo against a bare clear-and-swap loop
// in the same window size. Run under a display (make bench uses Xvfb).
#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
const int kWidth = 640, kHeight = 360;
// Must stay a single digit, because the script below writes it after a literal 0: 5 becomes
// 00:05:000.
const int kSeconds = 5;

// Returns 0 when SDL or the window cannot be set up, which main turns into a failing exit code.
double bareLoopFps() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 0;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(kWidth, kHeight, 32, SDL_OPENGL)) {
        SDL_Quit();
        return 0;
    }
    Uint32 start = SDL_GetTicks(), now = start;
    long frames = 0;
    while ((now = SDL_GetTicks()) - start < kSeconds * 1000u) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        SDL_GL_SwapBuffers();
        ++frames;
    }
    SDL_Quit();
    // The loop condition stored the first reading at or past the limit, so the division uses the
    // real elapsed time: 3000 frames in 5010 ms give 598.8.
    return frames / ((now - start) / 1000.0);
}

double engineFps() {
    fs::path dir = fs::temp_directory_path() / "showcore-bench-frame";
    fs::create_directories(dir / "resources/scripts");
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the child starts.
    std::ofstream(dir / "resources/scripts/empty.txt")
        << "{VRLDS1}\npaths {\n definition = " SHOWCORE_SOURCE_DIR "/resources/definitions/;\n}\n"
        << "system {\n stop = 00:0" << kSeconds << ":000;\n}\n";
    std::string log = (dir / "run.log").string();
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // Only the child's stdout is redirected; execl keeps it, so the engine's output lands in
        // the log.
        freopen(log.c_str(), "w", stdout);
        std::string window = "--window=" + std::to_string(kWidth) + "x" + std::to_string(kHeight);
        execl(SHOWCORE_BINARY, SHOWCORE_BINARY, "empty.txt", window.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(log);
    std::string line;
    double fps = 0;
    while (std::getline(in, line))
        if (line.rfind("FPS = ", 0) == 0)
            fps = std::atof(line.c_str() + 6);
    fs::remove_all(dir);
    return fps;
}
} // namespace

int main() {
    double bare = bareLoopFps();
    double engine = engineFps();
    std::printf("frame loop, %dx%d, %d s each\n", kWidth, kHeight, kSeconds);
    std::printf("  bare clear+finish+swap : %10.1f frames/s\n", bare);
    std::printf("  engine, empty timeline : %10.1f frames/s\n", engine);
    if (bare > 0)
        std::printf("  engine / bare          : %10.3f\n", engine / bare);
    return bare > 0 && engine > 0 ? 0 : 1;
}
