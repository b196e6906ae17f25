/*
 * Takes a show from its script to playback in phases: pools, script, screen, resources, sound,
 * effect instances, timeline and start. The phases hand data on through the raw pointers in
 * VRLShowcore and CurrentPools, so parseScript has to run before those that read the parameters,
 * and createPools before those that fill pools. A failed phase returns false, and message carries
 * the reason where there is one. checkFiles tests the script's files without loading them, and
 * deletePools frees what the phases left in VRLShowcore.
 */
#include "core/ResourceLoader.h"

#include <iostream>

#include "app/ProgressBar.h"
#include "assets/CurrentPools.h"
#include "assets/DataAnimationPool.h"
#include "assets/DataBinaryPool.h"
#include "assets/DataFBOPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/FileReader.h"
#include "core/Music.h"
#include "core/Screen.h"
#include "core/VRLShowcore.h"
#include "effects/DisplayTexture.h"
#include "effects/FadeEffect.h"
#include "runtime/ActionPool.h"
#include "runtime/DataEffectPool.h"
#include "runtime/Event.h"
#include "runtime/Timeline.h"
#include "script/DemoScriptParser.h"
#include "script/ParameterGroup.h"
#include "script/TextUtils.h"
#include "script/Timestamp.h"

ResourceLoader::ResourceLoader(const std::string& path) : scriptPath(path) {}

ResourceLoader::~ResourceLoader() = default;

bool ResourceLoader::createPools() {
    std::cout << "[Creating DataPools]" << std::endl;
    VRLShowcore::data = new DataPoolRegistry();

    auto objects = std::make_unique<DataObjectPool>();
    auto textures = std::make_unique<DataTexturePool>();
    auto animations = std::make_unique<DataAnimationPool>();
    // Templates and instances use the same pool class but stay apart: templates are prototypes
    // stored under a class name, instances are their clones stored under the script's names.
    auto templates = std::make_unique<DataEffectPool>();
    auto instances = std::make_unique<DataEffectPool>();
    auto events = std::make_unique<DataEventPool>();
    auto binaries = std::make_unique<DataBinaryPool>();
    auto shaders = std::make_unique<DataShaderPool>();
    auto fbos = std::make_unique<DataFBOPool>();
    // The plain pointers have to be taken now, as the unique_ptrs are empty once moved into the
    // registry. The registry owns the pools; CurrentPools merely points at them.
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
    DataPoolRegistry& registry = *VRLShowcore::data;
    registry.addPool("objectPool", std::move(objects));
    registry.addPool("texturePool", std::move(textures));
    registry.addPool("animationPool", std::move(animations));
    registry.addPool("effectTemplatePool", std::move(templates));
    registry.addPool("effectPool", std::move(instances));
    registry.addPool("binaryPool", std::move(binaries));
    VRLShowcore::action = new ActionPool();
    registry.addPool("eventPool", std::move(events));
    registry.addPool("shaderPool", std::move(shaders));
    registry.addPool("fboPool", std::move(fbos));

    std::cout << "[Adding effect templates]" << std::endl;
    // The name given here is what a script's "class" entry must match for createEffectObjects to
    // find the template.
    CurrentPools::effectTemplates->addEffect("DisplayTexture", std::make_unique<DisplayTexture>());
    CurrentPools::effectTemplates->addEffect("FadeEffect", std::make_unique<FadeEffect>());

    std::cout << "[Adding event templates]" << std::endl;
    addStandardEventTemplates(*CurrentPools::events);
    return true;
}

bool ResourceLoader::parseScript() {
    std::cout << "[Creating DemoScriptParser]" << std::endl;
    parser = std::make_unique<DemoScriptParser>(scriptPath);
    std::cout << "[Parsing defaults]" << std::endl;
    // Has to be set before parse() runs to have a say in it.
    parser->useDefinitions = true;
    std::cout << "[Parsing demoscript]" << std::endl;
    parser->parse();
    if (!parser->ok) {
        message = parser->errorText;
        ok = false;
        return false;
    }
    // release() passes ownership to VRLShowcore, and deletePools deletes both sets. After a failed
    // parse this point is not reached.
    VRLShowcore::parameters = parser->takeGroupSet("system_parameters").release();
    VRLShowcore::effects = parser->takeGroupSet("effect_parameters").release();
    // Applied after the parse and before any later phase reads the block, so an override of
    // "start", for example, reaches startDemo. A script without a "system" block gets one first.
    if (!systemOverrides.empty()) {
        ParameterGroup* system = VRLShowcore::parameters->get("system");
        if (!system) {
            VRLShowcore::parameters->insert("system", std::make_unique<ParameterGroup>());
            system = VRLShowcore::parameters->get("system");
        }
        for (const auto& [name, value] : systemOverrides)
            system->set(name, value);
    }

    const ParameterGroupSet& system = *VRLShowcore::parameters;
    // One step per listed resource plus three fixed ones; createEffectObjects, parseTimeline and
    // startDemo take one step each. With 3 objects, 2 graphics and 1 binary the count goes 4, 6, 7
    // and ends at 9.
    int steps = 1;
    if (system.has("objects"))
        steps = system.get("objects")->size() + 1;
    for (const char* block : {"graphics", "animation", "binary", "framebuffers"})
        if (system.has(block))
            steps += system.get(block)->size();
    steps += 2;

    // A bar that already exists is kept and given the new total, so there is never a second one to
    // free.
    if (VRLShowcore::progressBar)
        VRLShowcore::progressBar->setTotal(steps);
    else
        VRLShowcore::progressBar = new ProgressBar(steps);
    return true;
}

bool ResourceLoader::setupScreen(ScreenSettings& settings) {
    if (!Screen::setupScreen(settings, message)) {
        ok = false;
        return false;
    }
    return true;
}

bool ResourceLoader::loadResources() {
    // The phases run in the order listed, and the first to fail ends the loading with its own text
    // in message.
    bool (*const phases[])(std::string&) = {loadShaderPhase, createFramebufferPhase, loadGraphicsPhase,
                                            loadBinaryPhase, loadObjectPhase,        loadAnimationPhase};
    for (auto phase : phases) {
        if (!phase(message)) {
            ok = false;
            return false;
        }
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

bool ResourceLoader::createEffectObjects() {
    std::cout << "[Create effect objects]" << std::endl;
    ParameterGroupSet* effects = VRLShowcore::effects;
    DataEffectPool* templates = CurrentPools::effectTemplates;
    DataEffectPool* instances = CurrentPools::effects;
    // The null test sits in the loop condition, so a show without an effect set creates no
    // instances and still takes its progress step.
    for (int i = 0; effects && i < effects->size(); ++i) {
        std::string name = effects->keyAt(i);
        ParameterGroup* group = effects->get(name);
        std::string className = group->get("class");
        std::cout << "Creating instance of " << className << std::endl;
        Effect* effectTemplate = templates->contains(className) ? templates->getEffect(className) : nullptr;
        if (!effectTemplate)
            continue; // the parser has already refused unknown classes
        std::unique_ptr<Effect> instance = effectTemplate->clone();
        // The parameters are attached before init(), so that init() can read them. They stay owned
        // by VRLShowcore::effects; the instance just points at its group there.
        instance->params = group;
        instance->init();
        // The pool takes ownership here, under the name of the script's block, so two blocks of
        // one class become two separate instances.
        instances->addEffect(name, std::move(instance));
    }
    progressStep();
    return true;
}

bool ResourceLoader::parseTimeline() {
    std::cout << "[Parsing timeline]" << std::endl;
    // Works on the parser that parseScript created, which therefore has to be kept until this
    // phase is over.
    std::unique_ptr<Timeline> timeline = parser ? parser->parseTimeline() : nullptr;
    if (!parser || !parser->ok) {
        // Whatever was built before the error is stored as well, so that deletePools frees it.
        VRLShowcore::timeline = timeline.release();
        if (parser)
            message = parser->errorText;
        return false;
    }
    VRLShowcore::timeline = timeline.release();
    std::cout << "[Parsing timeline - DONE]" << std::endl;
    VRLShowcore::timeline->init();
    std::cout << "[Timeline init]" << std::endl;
    progressStep();
    return true;
}

bool ResourceLoader::startDemo() {
    std::cout << "[Getting Startpos]" << std::endl;
    ParameterGroupSet* system = VRLShowcore::parameters;
    ParameterGroup* systemGroup = system ? system->get("system") : nullptr;
    Timestamp start(systemGroup ? systemGroup->get("start") : std::string());
    std::cout << "startpos = " << start.format() << std::endl;
    progressStep();
    std::cout << "[Demo Init]" << std::endl;

    ParameterGroup* sound = system ? system->get("sound") : nullptr;
    if (sound && sound->get("play") == "1") {
        bool played;
        if (start.totalMilliseconds > 0) {
            Timeline* timeline = VRLShowcore::timeline;
            // A start at one and a half minutes gives an offset of 90000. The event cursor goes
            // back to the first event and update() runs once before the music starts from the same
            // position.
            timeline->startOffset = static_cast<uint32_t>(start.totalMilliseconds);
            timeline->nextEvent = 0;
            timeline->lastTime = 0;
            timeline->update();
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

void ResourceLoader::setSystemOverride(const std::string& name, const std::string& value) {
    // Just stored here: it takes effect at the next parseScript. Setting a name twice keeps the
    // later value.
    systemOverrides[name] = value;
}

namespace {
bool canOpen(const std::string& path) {
    // Tries to open the file and no more; its contents are not looked at.
    return FileReader(path).opened;
}

std::string pathEntry(const ParameterGroupSet& system, const std::string& key) {
    ParameterGroup* paths = system.get("paths");
    // Callers join the entry and the file name without a separator, so a folder needs its closing
    // slash: "gfx/" and "logo.png" make "gfx/logo.png".
    return paths ? paths->get(key) : std::string();
}
} // namespace

// Needs the parameters from parseScript, but no screen or sound. The blocks are tested in turn,
// and the first file that won't open ends the check, so message names one file at a time.
bool ResourceLoader::checkFiles() {
    std::cout << "[Checking files]" << std::endl;
    const ParameterGroupSet& system = *VRLShowcore::parameters;
    // Returns false itself, so that a test can record its text and leave in one statement.
    auto fail = [this](const std::string& text) {
        message = text;
        ok = false;
        return false;
    };
    if (ParameterGroup* block = system.get("shaders")) {
        std::string dir = pathEntry(system, "shaders");
        // One entry stands for two files: "blur" needs both blur.vert and blur.frag.
        for (int i = 0; i < block->size(); ++i) {
            std::string value = block->valueAt(i);
            if (!canOpen(dir + value + ".vert"))
                return fail("Vertex shader '" + value + ".vert' not found");
            if (!canOpen(dir + value + ".frag"))
                return fail("Fragement shader '" + value + ".frag' not found");
        }
    }
    if (ParameterGroup* block = system.get("graphics")) {
        std::string dir = pathEntry(system, "gfx");
        for (int i = 0; i < block->size(); ++i) {
            // A graphics value is a comma-separated list with the file name first, so "logo.png,
            // 1" tests logo.png.
            StringTokenizer pieces(block->valueAt(i), ",");
            std::string file = trim(pieces.nextToken());
            if (!canOpen(dir + file))
                return fail("Failed to load texture!\nFile : '" + dir + file + "'");
        }
    }
    if (ParameterGroup* block = system.get("binary")) {
        std::string dir = pathEntry(system, "misc");
        for (int i = 0; i < block->size(); ++i)
            if (!canOpen(dir + block->valueAt(i)))
                return fail("Failed to binary data!\nFile : '" + dir + block->valueAt(i) + "'");
    }
    if (ParameterGroup* block = system.get("objects")) {
        std::string dir = pathEntry(system, "object");
        for (int i = 0; i < block->size(); ++i)
            if (!canOpen(dir + block->valueAt(i)))
                return fail("Object '" + dir + block->valueAt(i) + "' not found");
    }
    if (ParameterGroup* block = system.get("animation")) {
        // Animations share the "misc" folder with the binary block.
        std::string dir = pathEntry(system, "misc");
        for (int i = 0; i < block->size(); ++i)
            if (!canOpen(dir + block->valueAt(i)))
                return fail("Error while loading animation data\nFile '" + dir + block->valueAt(i) +
                            "' not found!\n");
    }
    if (ParameterGroup* sound = system.get("sound")) {
        std::string path = pathEntry(system, "sound") + sound->get("file");
        // The file has to exist only when the sound is to be played; a script with the sound off
        // passes without it.
        if (sound->get("play") == "1" && !canOpen(path))
            return fail("Failed to load sound!\nFile : '" + path + "'");
    }
    std::cout << "All files found" << std::endl;
    return true;
}

// Can be called at any stage, since a parameter set or registry that is null prints a placeholder
// instead.
void ResourceLoader::dumpResources() {
    std::cout << "################################################################" << std::endl;
    std::cout << "# Resources                                                    #" << std::endl;
    std::cout << "################################################################" << std::endl;
    std::cout << "--------------------- System parameters ------------------------" << std::endl;
    if (VRLShowcore::parameters)
        std::cout << VRLShowcore::parameters->dump();
    else
        std::cout << "No Data" << std::endl;
    std::cout << "--------------------- DataPools --------------------------------" << std::endl;
    if (VRLShowcore::data)
        std::cout << VRLShowcore::data->toString();
    else
        std::cout << "No Data" << std::endl;
    std::cout << "No Data" << std::endl;
    std::cout << "################################################################" << std::endl;
}

// Each pointer is tested and set to null after its delete, so this also works after a load that
// stopped half way, and a second call finds nothing left to free.
void ResourceLoader::deletePools() {
    parser.reset();
    delete VRLShowcore::progressBar;
    VRLShowcore::progressBar = nullptr;
    std::cout << "[Deleting Pools]" << std::endl;
    if (VRLShowcore::parameters) {
        std::cout << "delete VRLShowcore::parameters" << std::endl;
        delete VRLShowcore::parameters;
        VRLShowcore::parameters = nullptr;
    }
    if (VRLShowcore::effects) {
        std::cout << "delete VRLShowcore::effects" << std::endl;
        delete VRLShowcore::effects;
        VRLShowcore::effects = nullptr;
    }
    if (VRLShowcore::data) {
        std::cout << "delete VRLShowcore::data" << std::endl;
        delete VRLShowcore::data;
        VRLShowcore::data = nullptr;
        // The registry owned the pools, so the pointers in CurrentPools dangle from the delete
        // until this reset.
        CurrentPools::reset();
    }
    if (VRLShowcore::timeline) {
        std::cout << "delete VRLShowcore::timeline" << std::endl;
        delete VRLShowcore::timeline;
        VRLShowcore::timeline = nullptr;
    }
    if (VRLShowcore::action) {
        std::cout << "delete VRLShowcore::action" << std::endl;
        delete VRLShowcore::action;
        VRLShowcore::action = nullptr;
    }
    if (VRLShowcore::glExtensions) {
        std::cout << "delete VRLShowcore::glExtensions" << std::endl;
        delete VRLShowcore::glExtensions;
        VRLShowcore::glExtensions = nullptr;
    }
}
