/*
 * Brings a show up from its script, or checks the script without running it, and tears everything
 * down again. createPools comes first and publishes the empty pools through CurrentPools;
 * parseScript then fills the system and effect parameter sets, which the later steps read through
 * DemoState::shared. A run goes on with the loading phases, the effect instances, the timeline and
 * the start of the music. A check uses checkFiles, checkWithGL and checkFramebuffers instead, in
 * that last order because the GL check supplies the size limit. Steps return false on failure and
 * leave the text in message.
 */
#include "loading/ResourceLoader.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "assets/DataAnimationPool.h"
#include "assets/DataBinaryPool.h"
#include "assets/DataFBOPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/FrameBufferObject.h"
#include "base/FileReader.h"
#include "base/SetupLog.h"
#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "loading/LoadPhases.h"
#include "music/Music.h"
#include "runtime/ActionPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/Event.h"
#include "runtime/ShowReplay.h"
#include "runtime/Timeline.h"
#include "runtime/TimelineParser.h"
#include "script/DemoScriptParser.h"
#include "script/ParameterGroup.h"
#include "stage/OffscreenGL.h"
#include "stage/ProgressBar.h"
#include "stage/RenderStage.h"
#include "stage/Screen.h"

// Only binds each owner to its field of DemoState::shared; the objects themselves are made by the
// later steps. Two loaders alive at once would write the same fields, and ProgramObject clears a
// field on release only while it still points at its own object.
ResourceLoader::ResourceLoader(const std::string& path, EffectRegistration registerEffects)
    : parameters(DemoState::shared.parameters), effects(DemoState::shared.effects),
      data(DemoState::shared.data), timeline(DemoState::shared.timeline), action(DemoState::shared.action),
      glExtensions(DemoState::shared.glExtensions), scriptPath(path), registerEffects(registerEffects) {}

ResourceLoader::~ResourceLoader() {
    // What deletePools did not delete goes in its order, without its lines.
    parameters.release();
    effects.release();
    // The CurrentPools pointers do not own their pools. They are reset only when this loader held
    // the registry, so a loader that never ran createPools leaves them alone.
    if (data.get()) {
        data.release();
        CurrentPools::reset();
    }
    timeline.release();
    action.release();
    glExtensions.release();
}

// Reads the effect template pool, so the list is empty until createPools has run the effect
// registration. parseScript hands these names to the parser.
std::vector<std::string> ResourceLoader::templateNames() {
    std::vector<std::string> names;
    const DataEffectPool* templates = CurrentPools::effectTemplates;
    for (int i = 0; templates && i < templates->size(); ++i)
        names.push_back(templates->keyAt(i));
    return names;
}

// Must run before parseScript, which needs the registered templates, and before the loading
// phases, which write into the current pools.
bool ResourceLoader::createPools() {
    std::cout << "[Creating DataPools]" << std::endl;
    DataPoolRegistry& registry = *data.set(std::make_unique<DataPoolRegistry>());

    auto objects = std::make_unique<DataObjectPool>();
    auto textures = std::make_unique<DataTexturePool>();
    auto animations = std::make_unique<DataAnimationPool>();
    auto templates = std::make_unique<DataEffectPool>();
    auto instances = std::make_unique<DataEffectPool>();
    auto events = std::make_unique<DataEventPool>();
    auto binaries = std::make_unique<DataBinaryPool>();
    auto shaders = std::make_unique<DataShaderPool>();
    auto fbos = std::make_unique<DataFBOPool>();
    // The raw pointers are taken while the local unique_ptrs still hold the pools. After the moves
    // into the registry below, those locals are null.
    CurrentPools::objects = objects.get();
    CurrentPools::textures = textures.get();
    CurrentPools::animations = animations.get();
    CurrentPools::effectTemplates = templates.get();
    CurrentPools::effects = instances.get();
    CurrentPools::events = events.get();
    CurrentPools::binaries = binaries.get();
    CurrentPools::shaders = shaders.get();
    CurrentPools::fbos = fbos.get();

    std::cout << "[Creating Pool objects]" << std::endl;
    registry.addPool("objectPool", std::move(objects));
    registry.addPool("texturePool", std::move(textures));
    registry.addPool("animationPool", std::move(animations));
    registry.addPool("effectTemplatePool", std::move(templates));
    registry.addPool("effectPool", std::move(instances));
    registry.addPool("binaryPool", std::move(binaries));
    // The action pool is not part of the registry: it has its own owner, so clearPlayback can
    // replace it while the loaded data stays.
    action.set(std::make_unique<ActionPool>());
    registry.addPool("eventPool", std::move(events));
    registry.addPool("shaderPool", std::move(shaders));
    registry.addPool("fboPool", std::move(fbos));

    std::cout << "[Adding effect templates]" << std::endl;
    // An empty registration is allowed and leaves the template pool without effects. The pool is
    // reached through CurrentPools because the local pointer was moved away above.
    if (registerEffects)
        registerEffects(*CurrentPools::effectTemplates);

    std::cout << "[Adding event templates]" << std::endl;
    addStandardEventTemplates(*CurrentPools::events);
    return true;
}

// Parses the script, takes the two parameter sets out of the parser and sizes the progress bar.
// The parser is kept afterwards: warnUnreadSettings asks it for definitions and parseTimeline
// continues with it.
bool ResourceLoader::parseScript() {
    std::cout << "[Creating DemoScriptParser]" << std::endl;
    parser = std::make_unique<DemoScriptParser>(scriptPath);
    std::cout << "[Parsing defaults]" << std::endl;
    parser->useDefinitions = true;
    // Set before parse(), since the parser checks the class names of effect blocks against this
    // list.
    parser->templateNames = templateNames();
    std::cout << "[Parsing demoscript]" << std::endl;
    parser->parse();
    if (!parser->ok) {
        takeParserFailure();
        ok = false;
        return false;
    }
    ParameterGroupSet& systemSet = *parameters.set(parser->takeGroupSet("system_parameters"));
    effects.set(parser->takeGroupSet("effect_parameters"));
    // Overrides are applied after parsing, so they win over the script's own values. A script
    // without a "system" block gets an empty one first, and it is looked up again because insert
    // takes ownership of the group.
    if (!systemOverrides.empty()) {
        ParameterGroup* system = systemSet.get("system");
        if (!system) {
            systemSet.insert("system", std::make_unique<ParameterGroup>());
            system = systemSet.get("system");
        }
        for (const auto& [name, value] : systemOverrides)
            system->set(name, value);
    }

    // Runs after the overrides are in place, because it has to tell them apart from the script's
    // entries.
    warnUnreadSettings();

    const ParameterGroupSet& system = systemSet;
    // With 4 objects, 3 graphics, 2 animations, 1 binary and 1 framebuffer the total is 5 + 3 + 2
    // + 1 + 1 + 2 = 14. A block that is absent adds nothing, so an empty script still gives 1 + 2
    // = 3, as many as the progressStep calls in createEffectObjects, parseTimeline and startDemo.
    int steps = 1;
    if (system.has("objects"))
        steps = system.get("objects")->size() + 1;
    for (const char* block : {"graphics", "animation", "binary", "framebuffers"})
        if (system.has(block))
            steps += system.get(block)->size();
    steps += 2;

    // A bar that already exists is kept and only given the new total. One made here is held by the
    // bare pointer alone until deletePools deletes it.
    if (ProgressBar::active)
        ProgressBar::active->setTotal(steps);
    else
        ProgressBar::active = new ProgressBar(steps);
    return true;
}

// Prints warnings only and never fails the load. The first loop looks for unknown blocks, the
// second for undeclared entries in the three blocks that have a definition.
void ResourceLoader::warnUnreadSettings() const {
    const ParameterGroupSet* system = DemoState::shared.parameters;
    if (!system)
        return;
    // These five names are written out by hand, the rest come from the resourceBlocks table. A new
    // block that is not a resource block must be added here, or scripts using it get a warning.
    std::vector<std::string> known = {"paths", "system", "screen", "sound", "timeline"};
    for (const ResourceBlock& entry : resourceBlocks)
        known.emplace_back(entry.block);
    for (int i = 0; i < system->size(); ++i) {
        const std::string name = system->keyAt(i);
        if (std::find(known.begin(), known.end(), name) != known.end())
            continue;
        // Takes the known name with the smallest edit distance; the strict comparison keeps the
        // earlier one on a tie. A block "scren" is one letter away from "screen", so that is what
        // gets suggested.
        std::string nearest = known.front();
        for (const std::string& candidate : known)
            if (editDistance(name, candidate) < editDistance(name, nearest))
                nearest = candidate;
        std::cout << "Warning : block '" << clipEcho(name) << "' is read by nothing, did you mean '"
                  << nearest << "'?" << std::endl;
    }
    for (const char* blockName : {"system", "screen", "sound"}) {
        const ParameterGroup* group = system->get(blockName);
        // Without a parser or a definition for the block, its entries are not checked at all.
        const EffectDefinition* definition = parser ? parser->getDefinition(blockName) : nullptr;
        for (int i = 0; group && definition && i < group->size(); ++i)
            if (!definition->hasParameter(group->keyAt(i)) && !systemOverrides.count(group->keyAt(i)))
                std::cout << "Warning : entry '" << clipEcho(group->keyAt(i)) << "' of block '" << blockName
                          << "' is not declared in " << blockName << ".def and is read by nothing"
                          << std::endl;
    }
}

bool ResourceLoader::setupScreen(ScreenSettings& settings) {
    std::unique_ptr<std::set<std::string>> extensions;
    // The extension set is stored before the result is looked at, so whatever was read is kept
    // even when opening the screen failed.
    const bool opened = Screen::setupScreen(settings, message, extensions);
    if (extensions)
        glExtensions.set(std::move(extensions));
    if (!opened) {
        ok = false;
        return false;
    }
    return true;
}

// The phases fill the current pools from the system parameters and compile shaders, so
// createPools, parseScript and a GL context must come first. On failure message holds the text of
// the phase that stopped.
bool ResourceLoader::loadResources() {
    if (!loadResourceBlocks(message)) {
        ok = false;
        return false;
    }
    return true;
}

bool ResourceLoader::setupSound() {
    if (!Music::setupSound(message)) {
        ok = false;
        return false;
    }
    return true;
}

// Turns each effect block into an instance: the block's key becomes the instance name, and its
// "class" entry picks the template that is cloned. Two blocks of the same class therefore get
// separate objects with their own parameters.
bool ResourceLoader::createEffectObjects() {
    SetupLog::out() << "[Create effect objects]" << std::endl;
    ParameterGroupSet* blocks = DemoState::shared.effects;
    DataEffectPool* templates = CurrentPools::effectTemplates;
    DataEffectPool* instances = CurrentPools::effects;
    for (int i = 0; blocks && i < blocks->size(); ++i) {
        std::string name = blocks->keyAt(i);
        ParameterGroup* group = blocks->get(name);
        std::string className = group->get("class");
        SetupLog::out() << "Creating instance of " << className << std::endl;
        Effect* effectTemplate = templates->contains(className) ? templates->getEffect(className) : nullptr;
        if (!effectTemplate)
            continue; // the parser has already refused unknown classes
        std::unique_ptr<Effect> instance = effectTemplate->clone();
        // The parameters are attached before init() so that it can read them. The group still
        // belongs to the effects set, which deletePools and the destructor delete before the
        // pools; an effect's destructor must not read params.
        instance->params = group;
        instance->init();
        instances->addEffect(name, std::move(instance));
    }
    progressStep();
    return true;
}

// Continues with the parser that parseScript kept, and resolves events against the current event
// pool, so both earlier steps must have succeeded.
bool ResourceLoader::parseTimeline() {
    SetupLog::out() << "[Parsing timeline]" << std::endl;
    // The timeline is parsed and stored first and parser->ok tested afterwards, because the
    // timeline parser reports its errors through the same parser object.
    setTimeline(parser ? TimelineParser(*parser, CurrentPools::events).parse() : nullptr);
    if (!parser || !parser->ok) {
        if (parser)
            takeParserFailure();
        return false;
    }
    SetupLog::out() << "[Parsing timeline - DONE]" << std::endl;
    // init() runs only once the timeline is reachable through DemoState::shared and setTimeline
    // has zeroed the start offset.
    DemoState::shared.timeline->init();
    SetupLog::out() << "[Timeline init]" << std::endl;
    progressStep();
    return true;
}

// Last step of a run: checks the times, then starts the music at the start position. Without music
// it succeeds without starting anything, and the start position only earns a note.
bool ResourceLoader::startDemo() {
    std::cout << "[Getting Startpos]" << std::endl;
    ParameterGroupSet* system = DemoState::shared.parameters;
    ParameterGroup* systemGroup = system ? system->get("system") : nullptr;
    Timestamp start(systemGroup ? systemGroup->get("start") : std::string());
    std::cout << "startpos = " << start.format() << std::endl;
    progressStep();
    std::cout << "[Demo Init]" << std::endl;

    ParameterGroup* sound = system ? system->get("sound") : nullptr;
    // Only the exact text "1" turns the music on; a missing block or another value means a show
    // without music.
    const bool musicPlays = sound && sound->get("play") == "1";
    if (!checkStartAndStop(musicPlays, Music::musicLengthMs()))
        return false;
    if (!musicPlays && start.totalMilliseconds > 0)
        std::cout << "No music plays: the start position is ignored, the show starts at 0" << std::endl;
    if (musicPlays) {
        bool played;
        if (start.totalMilliseconds > 0) {
            // The show is replayed before the music starts, so the time the replay takes does not
            // let the song run ahead of the picture.
            rebuildUpTo(static_cast<uint32_t>(start.totalMilliseconds));
            played = Music::playMusicFrom(static_cast<uint32_t>(start.totalMilliseconds));
        } else {
            played = Music::playMusic();
        }
        if (!played) {
            ok = false;
            message = "Failed to play sound";
            return false;
        }
    }
    return true;
}

// Replays the frames before `time` so that effects and actions reach the state they would have had
// by then. Does nothing without a timeline or an action pool. The local names hide the owning
// members of the same name.
void ResourceLoader::rebuildUpTo(uint32_t time) {
    Timeline* timeline = DemoState::shared.timeline;
    ActionPool* action = DemoState::shared.action;
    if (!timeline || !action)
        return;
    const auto begin = std::chrono::steady_clock::now();
    // Read once and captured by value, so the choice stays the same for the whole replay. With
    // music loaded, its position is held at the time of the replayed frame, for effects that
    // follow the song.
    const bool music = Music::musicLoaded;
    const uint32_t frames = ShowReplay::replayTo(*timeline, *action, time, [music](uint32_t t) {
        if (music)
            Music::holdMusicAt(t);
    });
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    SetupLog::out() << "Rebuilt the show up to " << Timestamp(time).format() << ": " << frames
                    << " frames in " << ms.count() << " ms" << std::endl;
}

// Shared by startDemo and checkFiles, so a check refuses the same times as a run. The tests form
// one chain and the first reason found is the one reported; without a "system" block there is
// nothing to refuse.
bool ResourceLoader::checkStartAndStop(bool musicPlays, uint32_t musicLengthMs) {
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* group = system ? system->get("system") : nullptr;
    if (!group)
        return true;
    const bool hasStart = group->contains("start");
    const bool hasStop = group->contains("stop");
    const Timestamp start(group->get("start"));
    const Timestamp stop(group->get("stop"));
    // The parts are tested as well as the total, because a negative part can hide in a positive
    // sum: 1 minute and -5 seconds still come to 55000 ms.
    auto negative = [](const Timestamp& t) {
        return t.minutes < 0 || t.seconds < 0 || t.milliseconds < 0 || t.totalMilliseconds < 0;
    };
    // With music of 180000 ms, a start of 90000 and a stop of 60000 fails on the order, and a
    // start of 180000 fails on the length, since equal values are refused too. A length of 0
    // refuses every start above 0.
    std::string why;
    if ((hasStart && negative(start)) || (hasStop && negative(stop)))
        why = "a time is negative";
    // Without music the start position is ignored (the show plays from 0), so only a start that
    // applies must lie before the stop.
    else if (musicPlays && hasStart && hasStop && start.totalMilliseconds >= stop.totalMilliseconds)
        why = "the start is not before the stop";
    else if (musicPlays && start.totalMilliseconds > 0 &&
             static_cast<uint32_t>(start.totalMilliseconds) >= musicLengthMs)
        why = "the start lies beyond the end of the music";
    if (why.empty())
        return true;
    // Quotes the text as the script or an override gave it, so an entry that is present but empty
    // shows as '' and a missing one as "not set".
    auto shown = [group](const char* name) {
        return group->contains(name) ? "'" + group->get(name) + "'" : std::string("not set");
    };
    message =
        "Cannot start the show: " + why + "\nstart = " + shown("start") + ", stop = " + shown("stop") +
        ", music length = " + (musicPlays ? Timestamp(musicLengthMs).format() : std::string("no music"));
    ok = false;
    return false;
}

// Must be called before parseScript, which copies the overrides into the "system" block; later
// calls do not reach the parameters. Setting a name twice keeps the last value.
void ResourceLoader::setSystemOverride(const std::string& name, const std::string& value) {
    systemOverrides[name] = value;
}

// Needs the parameters from parseScript but no window and no GL. Stops at the first failure:
// resource files first, then the music file, then the start and stop times.
bool ResourceLoader::checkFiles() {
    std::cout << "[Checking files]" << std::endl;
    auto fail = [this](const std::string& text) {
        message = text;
        ok = false;
        return false;
    };
    std::string text;
    if (!checkResourceFiles(text))
        return fail(text);
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* sound = system ? system->get("sound") : nullptr;
    if (sound && sound->get("play") == "1") {
        const std::string path = Music::musicPath();
        std::string text;
        uint32_t lengthMs = 0;
        if (!Music::checkMusicFile(path, text, lengthMs))
            return fail(text);
        // Uses the length just read from the file, where startDemo asks the loaded music. A
        // refusal has already set message and ok, so it is not passed through fail.
        if (!checkStartAndStop(true, lengthMs))
            return false;
    } else if (!checkStartAndStop(false, 0)) {
        return false;
    }
    std::cout << "All files found" << std::endl;
    return true;
}

bool ResourceLoader::checkWithGL() {
    std::cout << "[Checking shaders]" << std::endl;
    // Declared before the scratch pool so that it is destroyed after it: the shaders must be
    // deleted while their context still exists.
    OffscreenGL gl;
    if (!gl.ready()) {
        // A check that could not compile the shaders has not checked the script.
        message = "Cannot compile the shaders: no GL context without a window\nReason : " + gl.problem();
        ok = false;
        return false;
    }
    if (std::string(gl.kind()) == "EGL")
        std::cout << "No X display: the shaders are compiled in a surfaceless EGL context" << std::endl;
    bool compiled = false;
    std::string text;
    {
        // Compiled into a pool of its own, gone with the context.
        DataShaderPool scratch;
        // loadShaderPhase writes into whatever pool is current, so the scratch pool takes that
        // place for the call. The old pointer must be put back before the block ends, or
        // CurrentPools would point at a destroyed pool.
        DataShaderPool* const running = CurrentPools::shaders;
        CurrentPools::shaders = &scratch;
        compiled = loadShaderPhase(text);
        // The uniforms are looked up in the linked programs, so this has to happen while the
        // scratch pool and the context are alive.
        if (compiled)
            warnMissingUniforms(scratch);
        CurrentPools::shaders = running;
    }
    if (!compiled) {
        message = text;
        ok = false;
        return false;
    }
    // The limit can be asked for only with a context. It is kept for checkFramebuffers, which runs
    // without one.
    checkedSideLimit = FrameBufferObject::largestSide();
    return true;
}

// Works out the stage size the run would draw at, then reads the "framebuffers" block against it,
// since sides may be shares of the stage. Run it after checkWithGL to have the renderer's limit
// compared.
bool ResourceLoader::checkFramebuffers(const ScreenSettings& window) {
    // The stage of the window the run would open: the command line's mode, else the screen
    // block's; without either the fallback of the screen step.
    ScreenSettings s = window;
    // A stream without a buffer discards what is written to it, so reading the screen block here
    // adds nothing to the check's output. The caller's settings stay untouched because s is a
    // copy.
    std::ostream quiet(nullptr);
    Screen::readScreenBlock(s, quiet);
    // One unusable side replaces both, so a width of 800 with a height of 0 becomes 640 x 480, not
    // 800 x 480.
    if (s.width <= 0 || s.height <= 0) {
        s.width = 640;
        s.height = 480;
    }
    // The letterbox is worked out on the final window size and before drawingSize, which derives
    // the stage from the same settings.
    Screen::computeLetterbox(s);
    int stageWidth = 0, stageHeight = 0;
    RenderStage::drawingSize(s, stageWidth, stageHeight);
    std::vector<std::string> warnings;
    std::string text;
    const bool good = checkFramebufferBlock(stageWidth, stageHeight, checkedSideLimit, text, warnings);
    // Warnings are printed whether or not the block is good, so they are not lost when an error
    // follows.
    for (const std::string& warning : warnings)
        std::cout << warning << std::endl;
    if (!good) {
        message = text;
        ok = false;
    }
    return good;
}

// A uniform an effect sets but its program lacks is set nowhere; a float one is reported every frame
// of the run. Named once here instead.
void ResourceLoader::warnMissingUniforms(const DataShaderPool& shaders) {
    const ParameterGroupSet* blocks = DemoState::shared.effects;
    // The templates are asked, not the instances, and each is given the block's parameters. That
    // lets a check run without createEffectObjects.
    DataEffectPool* templates = CurrentPools::effectTemplates;
    for (int i = 0; blocks && templates && i < blocks->size(); ++i) {
        const ParameterGroup* group = blocks->get(blocks->keyAt(i));
        const std::string className = group->get("class");
        if (!templates->contains(className))
            continue;
        for (const ShaderUse& use : templates->getEffect(className)->shaderUses(*group)) {
            const Shader* shader = shaders.getShader(use.shader);
            if (!shader)
                continue; // the run names a missing program itself, once
            for (size_t u = 0; u < use.floatUniforms.size(); ++u) {
                const std::string& uniform = use.floatUniforms[u];
                const std::string who = "Warning : " + className + " '" + clipEcho(blocks->keyAt(i)) +
                                        "' sets the uniform '" + uniform + "'";
                if (!shader->hasUniform(uniform)) {
                    std::cout << who << ", which shader '" << clipEcho(use.shader) << "' lacks" << std::endl;
                    continue;
                }
                // A vector the program declares with another size (or as another type) stays unset.
                const int given = u < use.components.size() ? use.components[u] : 0;
                const int declared = given > 0 ? shader->uniformComponents(uniform) : given;
                if (declared != given)
                    std::cout << who << " to " << given << (given == 1 ? " number" : " numbers")
                              << ", but shader '" << clipEcho(use.shader) << "' declares it as "
                              << (declared >= 1 && declared <= 4
                                      ? (declared == 1 ? std::string("a float")
                                                       : "a vec" + std::to_string(declared))
                                      : std::string("no float or vector"))
                              << std::endl;
            }
        }
    }
}

// Null fields are allowed, so this can be called before parseScript or after deletePools.
void ResourceLoader::dumpResources() {
    std::cout << "################################################################" << std::endl;
    std::cout << "# Resources                                                    #" << std::endl;
    std::cout << "################################################################" << std::endl;
    std::cout << "--------------------- System parameters ------------------------" << std::endl;
    if (DemoState::shared.parameters)
        std::cout << DemoState::shared.parameters->dump();
    else
        std::cout << "No Data" << std::endl;
    std::cout << "--------------------- DataPools --------------------------------" << std::endl;
    if (DemoState::shared.data)
        std::cout << DemoState::shared.data->toString();
    else
        std::cout << "No Data" << std::endl;
    std::cout << "No Data" << std::endl;
    std::cout << "################################################################" << std::endl;
}

// Deletes what the steps created, writing a line per object. A second call is harmless, as each
// owner ignores an empty slot. With keepExtensions the set read by setupScreen survives for a
// caller that keeps its window.
void ResourceLoader::deletePools(bool keepExtensions) {
    parser.reset();
    delete ProgressBar::active;
    ProgressBar::active = nullptr;
    std::cout << "[Deleting Pools]" << std::endl;
    parameters.remove("parameters");
    effects.remove("effects");
    // The pointers are cleared after the registry is gone, so they still lead to the pools when
    // its deletion begins; left uncleared, they would dangle.
    if (data.get()) {
        data.remove("data");
        CurrentPools::reset();
    }
    timeline.remove("timeline");
    DemoState::shared.startOffset = 0; // without a timeline the clock has no start position
    action.remove("action");
    if (!keepExtensions)
        glExtensions.remove("glExtensions");
}

// Drops the playing state but keeps parameters, pools and effect instances. The action pool is
// replaced by an empty one, so DemoState::shared.action stays usable, while the timeline is null
// until setTimeline gives a new one.
void ResourceLoader::clearPlayback() {
    action.set(std::make_unique<ActionPool>());
    timeline.release();
    DemoState::shared.startOffset = 0;
}

// Copies the error out of the parser, because deletePools destroys the parser and the text must
// outlast it.
void ResourceLoader::takeParserFailure() {
    message = parser->errorText;
    failureFile = parser->getFileName();
    failureLine = parser->errorLine;
    failureHint = parser->errorHint;
}

// Accepts null, which leaves DemoState::shared.timeline null. The offset belonged to the previous
// timeline and is zeroed here, before the caller runs init() on the new one.
void ResourceLoader::setTimeline(std::unique_ptr<Timeline> parsed) {
    timeline.set(std::move(parsed));
    DemoState::shared.startOffset = 0;
}
