#pragma once
// Shared set-up of the script fuzz targets: the effect class names and event templates,
// definition texts served from memory, and a silenced log.
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "runtime/Event.h"
#include "runtime/TimelineParser.h"
#include "script/DemoScriptParser.h"

namespace fuzzsupport {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline const char* const definitionFolder = "defs/";

inline const char* const testEffectDefinition =
    "parameters {\n"
    "    picture [type=string] [values=<string>] [default=none];\n"
    "    mode [type=string] [values=add, multiply] [default=add];\n"
    "    alpha [type=float] [values=<string>] [default=1.0];\n"
    "    count [type=int] [values=<string>] [default=3];\n"
    "    visible [type=bool] [values=<string>] [default=true];\n"
    "}\n"
    "methods {\n"
    "    move(<event>, <float>, <float>);\n"
    "    wait(<event>, <time>);\n"
    "    setCount(<event>, <integer>);\n"
    "    show(<event>, <bool>);\n"
    "    usePicture(<event>, <string>);\n"
    "    tag(<event>, <anything>);\n"
    "}\n";

// The event templates the timeline parser clones, alive as long as the fuzzer runs.
inline DataEventPool& eventTemplates() {
    static DataEventPool pool;
    return pool;
}

// Built once per process: silences the log and makes the event templates.
inline void setUpOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static NullBuffer nothing;
    std::cout.rdbuf(&nothing);
    std::cerr.rdbuf(&nothing);
    addStandardEventTemplates(eventTemplates());
}

// Serves the definition files of both templates and the system blocks under "defs/".
inline void serveDefinitions(DemoScriptParser& parser) {
    const std::string folder = definitionFolder;
    parser.templateNames = {"OtherEffect", "TestEffect"};
    parser.addDefinitionText(folder + "TestEffect.def", testEffectDefinition);
    parser.addDefinitionText(folder + "OtherEffect.def",
                             "parameters { speed [type=float] [values=<string>] [default=0.5]; }");
    parser.addDefinitionText(folder + "system.def", "parameters { start [type=string] [values=<string>] "
                                                    "[default=00:00:000]; }");
    parser.addDefinitionText(folder + "screen.def", "parameters { width [type=int] [values=<string>] "
                                                    "[default=800]; }");
    parser.addDefinitionText(folder + "sound.def", "");
}

} // namespace fuzzsupport
