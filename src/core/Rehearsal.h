#pragma once
// Rehearsal mode: pause, seek, jump between checkpoints and reload the show while it plays.
// The demo system calls it at fixed points of each frame; everything else stays as in a plain run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ResourceLoader;

// A texture that holds the last picture while paused; released with its owner.
class StillPicture {
public:
    StillPicture() = default;
    ~StillPicture();
    StillPicture(const StillPicture&) = delete;
    StillPicture& operator=(const StillPicture&) = delete;

    // Copies the whole back buffer of a w x h window.
    void grab(int w, int h);
    // Draws it over the whole window, leaving the GL state as it found it.
    void draw() const;
    bool empty() const { return texture == 0; }

private:
    unsigned int texture = 0;
    int width = 0;
    int height = 0;
};

// The keys of the mode, independent of SDL's numbering so the logic can be tested alone.
enum class RehearsalKey { Pause, Back, Forward, PreviousCheckpoint, NextCheckpoint, Start, Reload };

// Where a key sends the demo time: the target of a jump, or none (-1) when the key does not jump.
// `bar` is the step with Shift; `checkpoints` are ascending.
int64_t jumpTarget(RehearsalKey key, bool shift, uint32_t now, uint32_t bar,
                   const std::vector<uint32_t>& checkpoints);
// The checkpoint closest to `time` (the earlier one on a tie), or -1 when there is none.
int64_t nearestCheckpoint(uint32_t time, const std::vector<uint32_t>& checkpoints);
// One bar in ms for a "bpm" text of the "sound" block (4 beats); 1000 ms when it gives none.
uint32_t barLength(const std::string& bpm);

class Rehearsal {
public:
    Rehearsal(ResourceLoader& loader, std::string scriptPath);
    ~Rehearsal();
    Rehearsal(const Rehearsal&) = delete;
    Rehearsal& operator=(const Rehearsal&) = delete;

    // Right after the frame's tick count was read, before anything is drawn: runs what the keys
    // and the file watch asked for, and holds the clock while paused.
    void beginFrame();
    // A key press of the frame (SDL's key symbol and modifiers); true when the mode took it.
    bool onSdlKey(int symbol, int modifiers);
    bool onKey(RehearsalKey key, bool shift);
    // Whether this frame draws the effects (otherwise drawStill shows the kept picture).
    bool drawsEffects() const { return !paused || freshPicture; }
    void drawStill() const { still.draw(); }
    // After the frame is finished, before it is shown.
    void endFrame();

private:
    void jumpTo(uint32_t time);
    void reload(const std::string& cause);
    // Rebuilds the effect instances and the timeline and replays the events up to `time`.
    bool restartAt(uint32_t time);
    // The show's state at `time` on the clock: offset, music and title.
    void holdClockAt(uint32_t time);
    std::string scanFiles();
    void updateTitle(bool force);
    std::string describe(uint32_t time) const;
    std::string musicPositionText() const;
    std::vector<uint32_t> checkpoints() const;

    ResourceLoader& loader;
    std::string scriptPath;
    StillPicture still;
    bool paused = false;
    bool pausePending = false;
    bool freshPicture = false;
    bool showBroken = false; // a reload failed after the old show was torn down
    uint32_t heldTime = 0;
    int64_t pendingJump = -1;
    bool reloadPending = false;
    std::map<std::filesystem::path, std::filesystem::file_time_type> watched;
    uint32_t lastScanTicks = 0;
    uint32_t lastTitleTicks = 0;
    std::string title;
};
