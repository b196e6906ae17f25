#pragma once
// Runs the real showcore binary in a scratch demo folder and collects what it printed.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

struct RunResult {
    int exitCode = -1;
    std::string out;    // standard output and standard error, interleaved as written
    long peakRssKb = 0; // the child's peak resident memory, from its resource usage
    bool timedOut = false;
};

// Long enough for any run of the tests on a slow machine; a hang then fails one test, not the suite.
constexpr int kRunLimitMs = 120000;

// A showcore started by DemoFolder::start that the test drives while it runs.
class RunningShowcore {
public:
    RunningShowcore(pid_t child, std::filesystem::path logFile) : pid(child), log(std::move(logFile)) {}
    ~RunningShowcore(); // kills and reaps it when it still runs
    RunningShowcore(const RunningShowcore&) = delete;
    RunningShowcore& operator=(const RunningShowcore&) = delete;

    // Waits at most `limitMs` for the exit, then kills it (the exit code then is 128 + the signal).
    RunResult wait(int limitMs);
    // What it has written so far.
    std::string output() const;
    // Waits at most `limitMs` until the output holds `text`; false when it never did.
    bool waitForOutput(const std::string& text, int limitMs) const;
    // Sends a signal to the process, or to its whole process group (as a terminal's Ctrl-C does).
    void signal(int number, bool toGroup) const;

private:
    pid_t pid;
    std::filesystem::path log;
};

class DemoFolder {
public:
    DemoFolder();
    DemoFolder(const DemoFolder&) = delete;
    DemoFolder& operator=(const DemoFolder&) = delete;

    const std::filesystem::path& root() const { return temp.path; }
    // Writes a file below the folder, creating its directories.
    void write(const std::string& relative, const std::string& text) const;
    // A script under resources/scripts/; "@DEFS@" is replaced by the shipped definition folder.
    void writeScript(const std::string& name, const std::string& text) const;
    // Runs showcore to its end; after `limitMs` it is killed and the result says it timed out.
    RunResult run(const std::vector<std::string>& args, int limitMs = kRunLimitMs) const;
    // Starts showcore in the folder without waiting for it.
    std::unique_ptr<RunningShowcore> start(const std::vector<std::string>& args) const;
    // Runs this binary instead of the one the build made.
    void useProgram(const std::string& path) { program = path; }

private:
    pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& log) const;

    TempDir temp{"it"};
    std::string program = SHOWCORE_BINARY;
};

// Index of `needle` in `text` at or after `from`, or npos.
size_t findFrom(const std::string& text, const std::string& needle, size_t from = 0);
// True when every line appears in the text, in this order.
bool appearsInOrder(const std::string& text, const std::vector<std::string>& lines);
