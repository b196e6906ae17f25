// How long a reload of the shipped show and a jump take in rehearsal mode: plays the show with
// --rehearse, presses R and Page Down a few times through xdotool and reads the durations that the
// log lines report. Run under a display with xdotool (make bench uses Xvfb).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kRounds = 5;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string runTool(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The "(N ms)" figures of the log lines that start with `prefix`.
std::vector<double> durations(const std::string& log, const std::string& prefix) {
    std::vector<double> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const size_t ms = line.rfind(" ms)");
        const size_t open = line.find_last_of(" (", ms - 1);
        if (ms != std::string::npos && open != std::string::npos)
            found.push_back(std::atof(line.c_str() + open + 1));
    }
    return found;
}

size_t countOf(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// Waits (at most a minute) until the log holds `count` lines starting with `needle`.
bool waitFor(const std::string& log, const std::string& needle, size_t count) {
    for (int i = 0; i < 1200; ++i) {
        if (countOf(readFile(log), needle) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void report(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("  %-8s: no figures\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-8s: median %7.1f ms, worst %7.1f ms over %zu\n", what, ms[ms.size() / 2], ms.back(),
                ms.size());
}

} // namespace

int main() {
    const std::string log = "/tmp/showcore-bench-rehearsal.log";
    pid_t child = fork();
    if (child == 0) {
        if (chdir(SHOWCORE_SOURCE_DIR) != 0)
            _exit(126);
        if (!std::freopen(log.c_str(), "w", stdout))
            _exit(126);
        execl(SHOWCORE_BINARY, SHOWCORE_BINARY, "--rehearse", "--window=1280x720",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string window =
        runTool("timeout 120 xdotool search --sync --onlyvisible --name '^Showcore rehearsal '");
    bool ok = !window.empty();
    const std::string id = window.substr(0, window.find('\n'));
    auto press = [&](const char* key) { runTool("xdotool windowfocus --sync " + id + " key " + key); };
    for (int round = 1; ok && round <= kRounds; ++round) {
        press("r");
        ok = waitFor(log, "Rehearsal: reload at ", round);
        press("Next");
        ok = ok && waitFor(log, "Rehearsal: jump to ", round);
    }
    if (ok)
        press("Escape");
    else
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string text = readFile(log);
    std::printf("rehearsal mode, shipped show, 1280x720, %d rounds\n", kRounds);
    report("reload", durations(text, "Rehearsal: reload at "));
    report("jump", durations(text, "Rehearsal: jump to "));
    std::remove(log.c_str());
    return ok ? 0 : 1;
}
