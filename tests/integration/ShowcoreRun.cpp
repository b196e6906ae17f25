/*
 * Runs the program as a child process in a temporary folder and turns its exit into a RunResult.
 * start forks through spawn and wraps the child in a RunningShowcore, which a test can poll,
 * signal and wait for; run does the start and the wait in one go. The child's output comes back
 * through run.log, which each start empties, so a second start in the same folder discards the
 * first one's text.
 */
#include "ShowcoreRun.h"

#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

DemoFolder::DemoFolder() {
    fs::create_directories(temp.path / "resources" / "scripts");
}

void DemoFolder::write(const std::string& relative, const std::string& text) const {
    temp.write(relative, text);
}

void DemoFolder::writeScript(const std::string& name, const std::string& text) const {
    std::string script = text;
    const std::string marker = "@DEFS@";
    const std::string defs = std::string(SHOWCORE_SOURCE_DIR) + "/resources/definitions/";
    // The search resumes behind the inserted path, so replaced text is not scanned again.
    for (size_t at = script.find(marker); at != std::string::npos; at = script.find(marker, at + defs.size()))
        script.replace(at, marker.size(), defs);
    write("resources/scripts/" + name, script);
}

pid_t DemoFolder::spawn(const std::vector<std::string>& args, const fs::path& log) const {
    pid_t child = ::fork();
    if (child == 0) {
        // A process group of its own, as a shell gives a job: a signal to the group reaches
        // showcore and whatever it started in that group, never the test runner.
        ::setpgid(0, 0);
        // From here the child either becomes the program or leaves through _exit, so it never
        // returns into the test code. Exit code 126 means the folder could not be entered, 127
        // that execv failed.
        if (::chdir(temp.path.c_str()) != 0)
            ::_exit(126);
        // Both output streams share this one descriptor's file offset, so neither overwrites the
        // other.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        int devnull = ::open("/dev/null", O_RDONLY);
        ::dup2(devnull, 0);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings of all, which therefore has to be complete before
        // this loop and stay alive until execv.
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // Also set here, so that the group exists before the parent can signal it.
    if (child > 0)
        ::setpgid(child, child);
    return child;
}

namespace {

int exitCodeOf(int status) {
    // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string readLog(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

RunResult DemoFolder::run(const std::vector<std::string>& args, int limitMs) const {
    return start(args)->wait(limitMs);
}

std::unique_ptr<RunningShowcore> DemoFolder::start(const std::vector<std::string>& args) const {
    fs::path log = temp.path / "run.log";
    return std::make_unique<RunningShowcore>(spawn(args, log), log);
}

RunningShowcore::~RunningShowcore() {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

RunResult RunningShowcore::wait(int limitMs) {
    RunResult result;
    int status = 0;
    pid_t done = 0;
    struct rusage usage {};
    // wait4 yields 0 while the child runs. It is asked before the limit is checked, so a limit of
    // 0 still notices a finished child, and a limit of 100 allows ten sleeps.
    for (int waited = 0; pid > 0 && (done = ::wait4(pid, &status, WNOHANG, &usage)) == 0 && waited < limitMs;
         waited += 10)
        ::usleep(10000);
    if (pid > 0 && done == 0) {
        result.timedOut = true;
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
    }
    if (pid > 0) {
        result.exitCode = exitCodeOf(status);
        result.peakRssKb = usage.ru_maxrss;
    }
    // The child has been reaped and its number may be reused, so neither signal nor the destructor
    // may use it any more.
    pid = -1;
    result.out = readLog(log);
    return result;
}

std::string RunningShowcore::output() const {
    return readLog(log);
}

bool RunningShowcore::waitForOutput(const std::string& text, int limitMs) const {
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (output().find(text) != std::string::npos)
            return true;
        ::usleep(10000);
    }
    // One last look catches text written during the final sleep.
    return output().find(text) != std::string::npos;
}

void RunningShowcore::signal(int number, bool toGroup) const {
    // A negative number addresses the group, whose id spawn made equal to the child's pid.
    if (pid > 0)
        ::kill(toGroup ? -pid : pid, number);
}

size_t findFrom(const std::string& text, const std::string& needle, size_t from) {
    return text.find(needle, from);
}

bool appearsInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = text.find(line, at);
        if (at == std::string::npos)
            return false;
        // Moving past the match means a line listed twice must occur twice, and matches cannot
        // overlap.
        at += line.size();
    }
    return true;
}
