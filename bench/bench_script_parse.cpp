// Parsing speed of the demo script and its timeline, for scripts of N, 2N and 4N effects,
// so that the growth of the time with the script size can be read off.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "app/ProgramState.h"
#include "assets/DataPool.h"
#include "runtime/DataEffectPool.h"
#include "runtime/Event.h"
#include "runtime/Timeline.h"
#include "runtime/TimelineParser.h"
#include "script/DemoScriptParser.h"
#include "script/ParameterGroup.h"
#include "show/VRLShowcore.h"

namespace {

// A sink for std::cout: it has no put area, so output ends up in the two overrides, which report
// success and drop the data.
class NullBuffer : public std::streambuf {
protected:
    // Handing back the character means "written"; returning EOF here would set badbit on
    // std::cout, and that would outlast the benchmark.
    int overflow(int c) override { return c; }
    // Claims the full length for the same reason: a shorter count reads as a failed write.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Keeps the parser's log lines out of the figures.
class QuietLog {
public:
    QuietLog() : saved(std::cout.rdbuf(&nothing)) {}
    // The destructor body runs before the members die, so std::cout is back on its old buffer by
    // the time `nothing` is destroyed.
    ~QuietLog() { std::cout.rdbuf(saved); }

private:
    // Must stay declared before `saved`, whose initialiser already installs this buffer; members
    // are built in declaration order.
    NullBuffer nothing;
    std::streambuf* saved;
};

// The effect the generated script names. It holds no state of its own, so clone() can return a
// fresh object.
class BenchEffect : public Effect {
public:
    std::unique_ptr<Effect> clone() const override { return std::make_unique<BenchEffect>(); }
};

// Must agree with makeScript: each fx block sets these five parameters, with `multiply` among the
// values of `mode`, and the timeline calls `move` and `usePicture` with these argument types.
const char* const effectDefinition = "parameters {\n"
                                     "    picture [type=string] [values=<string>] [default=none];\n"
                                     "    mode [type=string] [values=add, multiply] [default=add];\n"
                                     "    alpha [type=float] [values=<string>] [default=1.0];\n"
                                     "    count [type=int] [values=<string>] [default=3];\n"
                                     "    visible [type=bool] [values=<string>] [default=true];\n"
                                     "}\n"
                                     "methods {\n"
                                     "    move(<event>, <float>, <float>);\n"
                                     "    usePicture(<event>, <string>);\n"
                                     "}\n";

// A script with n textures, n shaders, n effect blocks and a timeline of 5n statements.
std::string makeScript(int n) {
    // The definition folder written here, defs/, is the prefix under which makeParser registers
    // its definition texts; change both together.
    std::string s = "// generated benchmark script\n{VRLDS1}\n\npaths {\n    definition = defs/;\n}\n\n"
                    "screen {\n    width = 1280;\n    height = 720;\n}\n\ngraphics {\n";
    // The trailing comment gives the cleaning step something to remove on every line of this
    // block.
    for (int i = 0; i < n; ++i)
        s += "    tex" + std::to_string(i) + " = textures/tex" + std::to_string(i) + ".png; // picture\n";
    s += "}\n\nshaders {\n";
    for (int i = 0; i < n; ++i)
        s += "    shader" + std::to_string(i) + " = shader" + std::to_string(i) + ";\n";
    s += "}\n\n";
    for (int i = 0; i < n; ++i) {
        std::string id = std::to_string(i);
        s += "fx" + id + " * BenchEffect {\n    picture = graphics[tex" + id +
             "];\n    mode = multiply;\n    alpha = 0.5;\n    count = " + id + ";\n    visible = false;\n}\n";
    }
    s += "\ntimeline {\n";
    for (int i = 0; i < n; ++i) {
        std::string id = std::to_string(i);
        // Spreads the effects one second apart: i = 125 gives minute 2, second 5. Minutes wrap at
        // 100, so from i = 6000 on the times start again at 0:0 and the larger scripts hold
        // repeated, unsorted times.
        std::string second = std::to_string(i % 60);
        std::string minute = std::to_string(i / 60 % 100);
        s += "    Checkpoint " + minute + ":" + second + ":" + std::to_string(i % 1000) + ";\n";
        s += "    fx" + id + ".start(" + minute + ":" + second + ":000, 10);\n";
        s += "    fx" + id + ".move(" + minute + ":" + second + ":250, 0.5, -1.25);\n";
        s += "    fx" + id + ".usePicture(" + minute + ":" + second + ":500, graphics[tex" + id + "]);\n";
        s += "    group < fx" + id + ".stop(" + minute + ":" + second + ":900);\n";
    }
    s += "}\n";
    return s;
}

// The event templates the timeline parser clones.
class Registry {
public:
    Registry() { addStandardEventTemplates(events); }
    ~Registry() {
        // Both benchmarks declare their Registry before their own QuietLog, so that one has
        // already restored std::cout when this destructor runs, and a second is needed.
        QuietLog quiet; // disposal lines of the pool
        resetProgramState();
    }

    DataEventPool events;
};

// Builds a parser that is ready for parse() but has not run it. The switch, the template names and
// the definition texts are all set first, because parse() is where the callers expect them to be
// used.
std::unique_ptr<DemoScriptParser> makeParser(const std::string& script, bool useDefinitions) {
    auto parser = DemoScriptParser::fromText(script);
    parser->useDefinitions = useDefinitions;
    parser->templateNames = {"BenchEffect"};
    parser->addDefinitionText("defs/BenchEffect.def", effectDefinition);
    // These three get empty definitions; of them, the generated script writes just a screen block.
    for (const char* name : {"system", "screen", "sound"})
        parser->addDefinitionText(std::string("defs/") + name + ".def", "");
    return parser;
}

// Reading the file text, cleaning it and parsing every block (arg 1: definitions on).
void BM_ParseScript(benchmark::State& state) {
    Registry registry;
    QuietLog quiet;
    const std::string script = makeScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Built inside the timed loop, so copying in the definitions and destroying the parser at
        // the end of each pass count towards the time.
        auto parser = makeParser(script, state.range(1) != 0);
        parser->parse();
        if (!parser->ok)
            state.SkipWithError(parser->errorText.c_str());
        benchmark::DoNotOptimize(parser->getGroupSet("effect_parameters"));
    }
    // Lets the library report bytes per second, which should stay level across the sizes if
    // parsing is linear.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
    state.SetComplexityN(state.range(0));
    state.counters["MB"] = static_cast<double>(script.size()) / 1e6;
}
// Six runs: each of the three sizes with definitions off (0) and on (1).
BENCHMARK(BM_ParseScript)
    ->ArgsProduct({{4000, 8000, 16000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The timeline step alone, on a parsed script: 5 statements per effect.
void BM_ParseTimeline(benchmark::State& state) {
    Registry registry;
    QuietLog quiet;
    const std::string script = makeScript(static_cast<int>(state.range(0)));
    auto parser = makeParser(script, true);
    // Done once, before timing starts; the loop below reuses this parser for every pass.
    parser->parse();
    if (!parser->ok) {
        state.SkipWithError(parser->errorText.c_str());
        return;
    }
    for (auto _ : state) {
        // A new TimelineParser each pass, reading the same parsed script and borrowing the
        // registry's pool. The timeline is freed within the pass, so its destruction is timed too.
        std::unique_ptr<Timeline> timeline = TimelineParser(*parser, &registry.events).parse();
        if (!timeline)
            state.SkipWithError(parser->errorText.c_str());
        benchmark::DoNotOptimize(timeline.get());
    }
    // Counts the timeline text alone, as the other blocks are not read again in the loop.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(parser->getTimelineText().size()));
    state.SetComplexityN(state.range(0));
}
// With five statements per effect, these are timelines of 20,000, 40,000 and 80,000 statements.
BENCHMARK(BM_ParseTimeline)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Walking a whole group by index, as the loaders walk resource blocks.
void BM_GroupWalkByIndex(benchmark::State& state) {
    // Filled before the loop, so that the insertions stay out of the figures.
    ParameterGroup group;
    for (int i = 0; i < state.range(0); ++i)
        group.set("tex" + std::to_string(i), "tex" + std::to_string(i) + ".png");
    for (auto _ : state) {
        // Adding up the lengths gives the lookups a result the compiler cannot discard. If keyAt
        // and valueAt take constant time, doubling the entries doubles the time; if each searched
        // from the start, it would quadruple.
        size_t total = 0;
        for (int i = 0; i < group.size(); ++i)
            total += group.keyAt(i).size() + group.valueAt(i).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GroupWalkByIndex)->Arg(4000)->Arg(8000)->Arg(16000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
