#pragma once
// Carries out the start-up steps that turn a demo script into a playable demo, and the tear-down.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "loading/ProgramObject.h"
#include "stage/ScreenSettings.h"

class ActionPool;
class DataEffectPool;
class DataPoolRegistry;
class DataShaderPool;
class DemoScriptParser;
class ParameterGroupSet;
class Timeline;

// Adds the effect classes to the template pool by class name (the application's registry).
using EffectRegistration = void (*)(DataEffectPool& templates);

class ResourceLoader {
public:
    explicit ResourceLoader(const std::string& scriptPath, EffectRegistration registerEffects = nullptr);
    ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    bool createPools();
    bool parseScript();
    bool setupScreen(ScreenSettings& settings);
    bool loadResources();
    bool setupSound();
    bool createEffectObjects();
    bool parseTimeline();
    bool startDemo();
    // Plays the show from 0 up to `time` without drawing (runtime/ShowReplay.h), the music held
    // at each frame's time for the spectrum; the clock then reads `time`.
    void rebuildUpTo(uint32_t time);
    // The script's start and stop against each other and the music's length (when music plays):
    // false with the message set when the show could not start.
    bool checkStartAndStop(bool musicPlays, uint32_t musicLengthMs);
    // The --check step: every file that the resource blocks and the "sound" block name must open.
    bool checkFiles();
    // The --check step that needs the driver, in a context without a window: every shader pair
    // compiles and links (false with the message set), uniforms an effect sets that its program
    // lacks are warned about, and the renderer's largest framebuffer side is noted.
    bool checkWithGL();
    // The --check step for the "framebuffers" block, after checkWithGL: every entry read as the run
    // reads it at the stage of the window the run would open (`window`: the command line's mode and
    // scale; the screen block fills in the rest, else 640x480). False with the run's message; plain
    // sizes no framebuffer can have are warned about.
    bool checkFramebuffers(const ScreenSettings& window);
    // Values that replace the "system" block's entries once the script is parsed (--start, --stop).
    void setSystemOverride(const std::string& name, const std::string& value);
    void dumpResources();
    // A reload keeps the window open, and with it the extension table.
    void deletePools(bool keepExtensions = false);
    // A new, empty action pool and no timeline, without deletePools' lines: nothing may then keep a
    // pointer into the effect instances that a rebuild replaces.
    void clearPlayback();

    std::string getMessage() const { return message; }
    // Where the last failure lies, as far as the parser knows: the script file and its line (0 when
    // unknown; the file is empty for failures outside the script), and the expected form, if any.
    const std::string& failedFile() const { return failureFile; }
    int failedLine() const { return failureLine; }
    const std::string& expectedForm() const { return failureHint; }
    // Warns about settings nothing reads: blocks no loader knows (with the nearest known name) and
    // entries of "system", "screen" and "sound" that their definition file does not declare.
    void warnUnreadSettings() const;
    // The class names of the effect template pool, in its order (what a script may name).
    static std::vector<std::string> templateNames();
    bool ok = true;

private:
    void warnMissingUniforms(const DataShaderPool& shaders);
    // Stores the timeline; the clock's start position goes back to 0 with it.
    void setTimeline(std::unique_ptr<Timeline> timeline);
    // Takes the parser's error text and its place in the script.
    void takeParserFailure();

    // The program-wide objects of DemoState::shared that the steps create and deletePools deletes.
    ProgramObject<ParameterGroupSet> parameters;
    ProgramObject<ParameterGroupSet> effects;
    ProgramObject<DataPoolRegistry> data;
    ProgramObject<Timeline> timeline;
    ProgramObject<ActionPool> action;
    ProgramObject<std::set<std::string>> glExtensions;
    std::unique_ptr<DemoScriptParser> parser;
    std::string scriptPath;
    std::string message = "ResourceLoader : unknown";
    std::string failureFile;
    int failureLine = 0;
    std::string failureHint;
    int checkedSideLimit = 0; // the renderer's largest framebuffer side seen by checkWithGL; 0 unknown
    std::map<std::string, std::string> systemOverrides;
    EffectRegistration registerEffects;
};
