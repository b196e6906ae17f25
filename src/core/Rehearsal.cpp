#include "core/Rehearsal.h"

#include <GL/glew.h>
#include <SDL/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <system_error>
#include <utility>

#include "assets/Camera.h"
#include "assets/CurrentPools.h"
#include "assets/DataShaderPool.h"
#include "assets/ScreenSpace.h"
#include "base/Timestamp.h"
#include "core/LoadPhases.h"
#include "core/Music.h"
#include "core/ProgressBar.h"
#include "core/ResourceLoader.h"
#include "core/Screen.h"
#include "core/VRLShowcore.h"
#include "runtime/ActionPool.h"
#include "runtime/DemoState.h"
#include "runtime/Timeline.h"
#include "runtime/TimelineParser.h"
#include "script/DemoScriptParser.h"
#include "script/ParameterGroup.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kStepMs = 5000;
constexpr uint32_t kScanEveryMs = 300;
constexpr uint32_t kTitleEveryMs = 250;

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

// Milliseconds since `start`, for the log lines that a benchmark reads.
long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

std::string stamp(int64_t ms) {
    return ms < 0 ? std::string("none") : Timestamp(static_cast<uint32_t>(ms)).text();
}

// Parses the script and its timeline and compiles its shaders without touching the running show.
// Returns the start-up's failure text, or "" when the new show can be built.
std::string checkAside(const std::string& scriptPath) {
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
    DataShaderPool scratch;
    Swapped<ParameterGroupSet*> parameters(DemoState::shared.parameters, system.get());
    Swapped<DataShaderPool*> shaders(CurrentPools::shaders, &scratch);
    std::string message;
    if (!loadShaderPhase(message))
        return message;
    return std::string();
}

// The light as it is before the effects are created at start-up.
void resetLight() {
    const float ambient[4] = {0.75f, 0.75f, 0.75f, 1.0f};
    const float position[4] = {0.0f, 0.0f, 2.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        VRLShowcore::defaultAmbient[i] = VRLShowcore::defaultDiffuse[i] = ambient[i];
        VRLShowcore::lightPosition[i] = position[i];
    }
}

// The GL state and light that the main loop sets up before its first frame.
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

void prepareRunState() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    VRLShowcore::applyDefaultLight();
}

} // namespace

StillPicture::~StillPicture() {
    if (texture)
        glDeleteTextures(1, &texture);
}

void StillPicture::grab(int w, int h) {
    if (!texture)
        glGenTextures(1, &texture);
    width = w;
    height = h;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glReadBuffer(GL_BACK);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, w, h, 0);
    glPopAttrib();
}

void StillPicture::draw() const {
    if (!texture)
        return;
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    drawScreenQuad();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

int64_t jumpTarget(RehearsalKey key, bool shift, uint32_t now, uint32_t bar,
                   const std::vector<uint32_t>& checkpoints) {
    const uint32_t step = shift ? bar : kStepMs;
    switch (key) {
    case RehearsalKey::Back:
        return now > step ? now - step : 0;
    case RehearsalKey::Forward:
        return static_cast<int64_t>(now) + step;
    case RehearsalKey::Start:
        return 0;
    case RehearsalKey::PreviousCheckpoint:
        for (auto it = checkpoints.rbegin(); it != checkpoints.rend(); ++it)
            if (*it < now)
                return *it;
        return -1;
    case RehearsalKey::NextCheckpoint:
        for (uint32_t c : checkpoints)
            if (c > now)
                return c;
        return -1;
    default:
        return -1;
    }
}

int64_t nearestCheckpoint(uint32_t time, const std::vector<uint32_t>& checkpoints) {
    int64_t best = -1;
    for (uint32_t c : checkpoints) {
        const int64_t distance = std::llabs(static_cast<int64_t>(c) - time);
        if (best < 0 || distance < std::llabs(best - static_cast<int64_t>(time)))
            best = c;
    }
    return best;
}

uint32_t barLength(const std::string& bpm) {
    const float beats = std::strtof(bpm.c_str(), nullptr);
    if (!(beats > 0.0f) || !std::isfinite(beats))
        return 1000;
    return static_cast<uint32_t>(std::lround(4.0 * 60000.0 / beats));
}

Rehearsal::Rehearsal(ResourceLoader& loader, std::string scriptPath)
    : loader(loader), scriptPath(std::move(scriptPath)) {
    scanFiles(); // the files as they are now are what plays
}

Rehearsal::~Rehearsal() = default;

std::vector<uint32_t> Rehearsal::checkpoints() const {
    const Timeline* timeline = DemoState::shared.timeline;
    return timeline ? timeline->checkpointTimes() : std::vector<uint32_t>();
}

std::string Rehearsal::musicPositionText() const {
    // Where the music stands, so that a log shows it held still while paused.
    uint64_t position = 0;
    if (!Music::musicLoaded || !Music::musicSystem ||
        Music::musicSystem->getPosition(Music::musicChannel, position, audio::TimeUnit::Milliseconds) !=
            audio::Result::Ok)
        return std::string();
    return ", music at " + stamp(static_cast<uint32_t>(position));
}

std::string Rehearsal::describe(uint32_t time) const {
    return stamp(time) + ", nearest checkpoint " + stamp(nearestCheckpoint(time, checkpoints()));
}

bool Rehearsal::onSdlKey(int symbol, int modifiers) {
    static const std::map<int, RehearsalKey> keys = {
        {SDLK_SPACE, RehearsalKey::Pause},
        {SDLK_LEFT, RehearsalKey::Back},
        {SDLK_RIGHT, RehearsalKey::Forward},
        {SDLK_PAGEUP, RehearsalKey::PreviousCheckpoint},
        {SDLK_PAGEDOWN, RehearsalKey::NextCheckpoint},
        {SDLK_HOME, RehearsalKey::Start},
        {SDLK_r, RehearsalKey::Reload},
    };
    const auto it = keys.find(symbol);
    return it != keys.end() && onKey(it->second, (modifiers & KMOD_SHIFT) != 0);
}

bool Rehearsal::onKey(RehearsalKey key, bool shift) {
    const uint32_t now = VRLShowcore::demoTime();
    if (key == RehearsalKey::Pause) {
        if (paused) {
            paused = false;
            std::cout << "Rehearsal: resume at " << stamp(heldTime) << musicPositionText() << std::endl;
            holdClockAt(heldTime);
            if (Music::musicLoaded)
                Music::playMusicFrom(heldTime);
            updateTitle(true);
        } else {
            pausePending = true;
        }
        return true;
    }
    if (key == RehearsalKey::Reload) {
        reloadPending = true;
        return true;
    }
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* sound = system ? system->get("sound") : nullptr;
    const uint32_t bar = barLength(sound ? sound->get("bpm") : std::string());
    const int64_t target = jumpTarget(key, shift, paused ? heldTime : now, bar, checkpoints());
    if (target >= 0)
        pendingJump = target;
    return true;
}

void Rehearsal::holdClockAt(uint32_t time) {
    if (Timeline* timeline = DemoState::shared.timeline)
        timeline->startOffset = time - (VRLShowcore::currentTicks - VRLShowcore::startTicks);
}

void Rehearsal::beginFrame() {
    const uint32_t ticks = VRLShowcore::currentTicks;
    freshPicture = false;
    if (ticks - lastScanTicks >= kScanEveryMs) {
        lastScanTicks = ticks;
        std::string changed = scanFiles();
        if (!changed.empty())
            reload("changed " + changed);
    }
    if (reloadPending) {
        reloadPending = false;
        reload("R pressed");
    }
    if (pendingJump >= 0) {
        jumpTo(static_cast<uint32_t>(pendingJump));
        pendingJump = -1;
    }
    if (paused)
        holdClockAt(heldTime);
    updateTitle(false);
}

void Rehearsal::endFrame() {
    const bool grab = pausePending || (paused && freshPicture);
    if (pausePending) {
        pausePending = false;
        paused = true;
        heldTime = VRLShowcore::demoTime();
        if (Music::musicLoaded && Music::musicSystem)
            Music::musicSystem->setPaused(Music::musicChannel, true);
        std::cout << "Rehearsal: pause at " << stamp(heldTime) << musicPositionText() << std::endl;
        updateTitle(true);
    }
    if (grab) {
        if (const SDL_Surface* surface = SDL_GetVideoSurface())
            still.grab(surface->w, surface->h);
    }
}

void Rehearsal::jumpTo(uint32_t time) {
    if (showBroken)
        return;
    const auto began = std::chrono::steady_clock::now();
    if (restartAt(time))
        std::cout << "Rehearsal: jump to " << describe(time) << " (" << millisecondsSince(began) << " ms)"
                  << std::endl;
}

bool Rehearsal::restartAt(uint32_t time) {
    // Nothing may keep a pointer into the instances that are about to be replaced.
    delete DemoState::shared.action;
    DemoState::shared.action = new ActionPool();
    delete DemoState::shared.timeline;
    DemoState::shared.timeline = nullptr;
    VRLShowcore::cameraActive = false;
    Camera::shared.reset();
    resetLight();
    // The same random sequence the instances got at start-up.
    std::srand(1);
    loader.createEffectObjects();
    if (!loader.parseTimeline()) {
        std::cout << loader.getMessage() << std::endl;
        return false;
    }
    Timeline* timeline = DemoState::shared.timeline;
    holdClockAt(time);
    timeline->nextEvent = 0;
    timeline->lastTime = 0;
    timeline->update(time);
    if (Music::musicLoaded) {
        Music::playMusicFrom(time);
        if (paused && Music::musicSystem) {
            Music::musicSystem->setPaused(Music::musicChannel, true);
            // The sound card may have taken a buffer between the start and the pause: put the
            // music back on the time, so that what reads it (the spectrum) sees that time.
            Music::musicSystem->setPosition(Music::musicChannel, time, audio::TimeUnit::Milliseconds);
        }
    }
    prepareRunState();
    heldTime = time;
    freshPicture = true;
    updateTitle(true);
    return true;
}

void Rehearsal::reload(const std::string& cause) {
    const uint32_t time = paused ? heldTime : VRLShowcore::demoTime();
    const auto began = std::chrono::steady_clock::now();
    const std::string error = checkAside(scriptPath);
    if (!error.empty()) {
        std::cout << "Rehearsal: reload failed (" << cause << "), the show goes on at " << describe(time)
                  << std::endl;
        std::cout << error << std::endl;
        return;
    }
    // Everything anew: no instance may keep a pointer into a replaced resource. Only the music,
    // which nothing points into, stays when its file did not change: decoding it is the slow part.
    const std::string oldMusic = Music::musicLoaded ? musicKey() : std::string();
    std::set<std::string>* extensions = std::exchange(DemoState::shared.glExtensions, nullptr);
    loader.deletePools();
    DemoState::shared.glExtensions = extensions;
    ProgressBar::active = new SilentProgressBar();
    loader.ok = true;
    showBroken = true;
    std::string failure;
    bool built = loader.createPools() && loader.parseScript() && loader.loadResources();
    if (built && (oldMusic.empty() || musicKey() != oldMusic)) {
        Music::reset();
        built = loader.setupSound();
    }
    if (!built)
        failure = loader.getMessage();
    loader.ok = true;
    if (failure.empty() && restartAt(time)) {
        showBroken = false;
        std::cout << "Rehearsal: reload at " << describe(time)
                  << ", reloaded script, definitions, shaders and resources (" << cause << ", "
                  << millisecondsSince(began) << " ms)" << std::endl;
        return;
    }
    std::cout << "Rehearsal: reload failed (" << cause << "), no show until the next good save" << std::endl;
    if (!failure.empty())
        std::cout << failure << std::endl;
}

std::string Rehearsal::scanFiles() {
    std::vector<fs::path> files = {scriptPath};
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* paths = system ? system->get("paths") : nullptr;
    for (const char* key : {"definition", "shaders"}) {
        const std::string folder = paths ? paths->get(key) : std::string();
        std::error_code error;
        if (folder.empty() || !fs::is_directory(folder, error))
            continue;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file(error))
                files.push_back(entry.path());
    }
    std::string changed;
    for (const fs::path& file : files) {
        std::error_code error;
        const fs::file_time_type written = fs::last_write_time(file, error);
        if (error)
            continue;
        auto [it, added] = watched.emplace(file, written);
        if (added || it->second == written)
            continue;
        it->second = written;
        changed += (changed.empty() ? "" : ", ") + file.string();
    }
    return changed;
}

void Rehearsal::updateTitle(bool force) {
    const uint32_t ticks = VRLShowcore::currentTicks;
    if (!force && !title.empty() && ticks - lastTitleTicks < kTitleEveryMs)
        return;
    lastTitleTicks = ticks;
    const uint32_t time = paused ? heldTime : VRLShowcore::demoTime();
    std::string text = "Showcore rehearsal " + describe(time) + (paused ? " (paused)" : "");
    if (text != title) {
        title = text;
        SDL_WM_SetCaption(title.c_str(), nullptr);
    }
}
