#include "rehearsal/ShowRebuild.h"

#include <GL/glew.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <utility>

#include "assets/Camera.h"
#include "assets/DataShaderPool.h"
#include "loading/LoadPhases.h"
#include "loading/ResourceLoader.h"
#include "music/Music.h"
#include "runtime/CurrentPools.h"
#include "runtime/DemoState.h"
#include "runtime/Timeline.h"
#include "runtime/TimelineParser.h"
#include "script/DemoScriptParser.h"
#include "script/ParameterGroup.h"
#include "stage/DefaultLight.h"
#include "stage/ProgressBar.h"

namespace fs = std::filesystem;

namespace {

// A rebuild draws no loading bar over the show.
class SilentProgressBar : public ProgressBar {
public:
    void draw() override {}
};

// Puts a program-wide pointer back when the scope ends.
template <typename T> class Swapped {
public:
    Swapped(T& slot, T value) : slot(slot), saved(std::exchange(slot, value)) {}
    ~Swapped() { slot = saved; }
    Swapped(const Swapped&) = delete;
    Swapped& operator=(const Swapped&) = delete;

private:
    T& slot;
    T saved;
};

// What decides the music: its file, whether it plays, and when the file was written.
std::string musicKey() {
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* paths = system ? system->get("paths") : nullptr;
    const ParameterGroup* sound = system ? system->get("sound") : nullptr;
    if (!sound)
        return std::string();
    const std::string path = (paths ? paths->get("sound") : std::string()) + sound->get("file");
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    return path + "|" + sound->get("play") + "|" +
           std::to_string(error ? 0 : written.time_since_epoch().count());
}

} // namespace

ShowRebuild::ShowRebuild(ResourceLoader& loader, std::string scriptPath)
    : loader(loader), scriptPath(std::move(scriptPath)) {}

std::string ShowRebuild::checkAside() const {
    DemoScriptParser parser(scriptPath);
    parser.useDefinitions = true;
    parser.templateNames = ResourceLoader::templateNames();
    parser.parse();
    if (!parser.ok)
        return parser.errorText;
    std::unique_ptr<Timeline> timeline = TimelineParser(parser, CurrentPools::events).parse();
    if (!parser.ok)
        return parser.errorText;
    std::unique_ptr<ParameterGroupSet> system = parser.takeGroupSet("system_parameters");
    const std::string oldMusic = Music::musicLoaded ? musicKey() : std::string();
    DataShaderPool scratch;
    Swapped<ParameterGroupSet*> parameters(DemoState::shared.parameters, system.get());
    Swapped<DataShaderPool*> shaders(CurrentPools::shaders, &scratch);
    std::string message;
    if (!loadShaderPhase(message))
        return message;
    // Every file read as the start-up reads it: a broken picture or object keeps the old show.
    if (!checkResourceFiles(message))
        return message;
    const ParameterGroup* sound = system->get("sound");
    if (sound && sound->get("play") == "1" && musicKey() != oldMusic) {
        const ParameterGroup* paths = system->get("paths");
        uint32_t lengthMs = 0;
        if (!Music::checkMusicFile((paths ? paths->get("sound") : std::string()) + sound->get("file"),
                                   message, lengthMs))
            return message;
    }
    return std::string();
}

bool ShowRebuild::reloadAll(std::string& failure) {
    // Everything anew: no instance may keep a pointer into a replaced resource. Only the music,
    // which nothing points into, stays when its file did not change: decoding it is the slow part.
    const std::string oldMusic = Music::musicLoaded ? musicKey() : std::string();
    loader.deletePools(true);
    ProgressBar::active = new SilentProgressBar();
    loader.ok = true;
    bool built = loader.createPools() && loader.parseScript() && loader.loadResources();
    if (built && (oldMusic.empty() || musicKey() != oldMusic)) {
        Music::reset();
        built = loader.setupSound();
    }
    if (!built)
        failure = loader.getMessage();
    loader.ok = true;
    return built;
}

bool ShowRebuild::restartAt(uint32_t time, bool paused) {
    // Nothing may keep a pointer into the instances that are about to be replaced.
    loader.clearPlayback();
    DemoState::shared.cameraActive = false;
    Camera::shared.reset();
    DefaultLight::reset();
    // The same random sequence the instances got at start-up.
    std::srand(1);
    loader.createEffectObjects();
    if (!loader.parseTimeline()) {
        std::cout << loader.getMessage() << std::endl;
        return false;
    }
    // The frames before the time are played without drawing, so that every effect holds what a
    // show played from the start would.
    loader.rebuildUpTo(time);
    if (Music::musicLoaded) {
        Music::playMusicFrom(time);
        if (paused && Music::musicSystem) {
            Music::musicSystem->setPaused(Music::musicChannel, true);
            // The sound card may have taken a buffer between the start and the pause: put the
            // music back on the time, so that what reads it (the spectrum) sees that time.
            Music::musicSystem->setPosition(Music::musicChannel, time, audio::TimeUnit::Milliseconds);
        }
    }
    // The effects leave the modelview matrix anywhere; the light is placed in eye coordinates.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    prepareRunState();
    return true;
}
