#pragma once
// Rehearsal mode: pause, seek, jump between checkpoints and reload the show while it plays.
// The demo system calls it at fixed points of each frame; everything else stays as in a plain run.
// The jobs live apart: the keys (RehearsalKeys), the held picture (StillPicture), the rebuild of the
// show (ShowRebuild), the watch on the files (FileWatch) and the window title (RehearsalTitle);
// this class holds the mode's state and runs them at their points of the frame.
#include <cstdint>
#include <string>
#include <vector>

#include "rehearsal/FileWatch.h"
#include "rehearsal/RehearsalKeys.h"
#include "rehearsal/RehearsalOverlay.h"
#include "rehearsal/RehearsalTitle.h"
#include "rehearsal/ShowRebuild.h"
#include "rehearsal/StillPicture.h"

class ResourceLoader;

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
    // The show passed its stop time in this frame: it pauses there.
    void reachedStop();
    // After endFrame, before the frame is shown: the overlay over the whole window when it is on.
    void drawOverlay();
    // The wall time of the frame just shown, for the overlay's graph.
    void frameTook(double ms);

private:
    // The demo time the show stands at: the held one while paused.
    uint32_t showTime() const;
    void resume();
    void jumpTo(uint32_t time);
    // The latest time a jump reaches: the stop, or the end of the music when that comes first.
    uint32_t lastTime() const;
    // "the stop 00:20:000", or "the end of the music 00:20:000" when the music ends first.
    std::string lastTimeText() const;
    // Says in the log and the title why a jump key found nowhere to go.
    void tellNoJump(RehearsalKey key, uint32_t now, const std::vector<uint32_t>& checkpoints);
    void reload(const std::string& cause);
    // A saved shader source: the program compiled again into its pool entry, the show going on;
    // one that does not compile leaves the last good program on screen and its log once.
    void recompile(const FileWatch::ShaderEdit& edit);
    // Rebuilds the show at `time` and holds the new picture when paused; `quiet` leaves out the
    // rebuild's set-up lines (a jump), its errors are written all the same.
    bool restartAt(uint32_t time, bool quiet);
    // Makes the clock read `time` in this frame.
    void holdClockAt(uint32_t time);
    void updateTitle(bool force);
    std::string musicPositionText() const;
    // L: loops the span between the checkpoints around the show's time, or ends the loop.
    void toggleLoop();
    void endLoop(const std::string& why);
    // At the loop's end: back to its start, as a jump goes.
    void loopBack();
    // "00:12:000 to 00:20:000" while a loop runs, "" otherwise.
    std::string loopText() const;
    OverlayFacts overlayFacts() const;

    ShowRebuild rebuild;
    FileWatch files;
    RehearsalTitle title;
    StillPicture still;
    RehearsalOverlay overlay;
    bool paused = false;
    bool pausePending = false;
    bool freshPicture = false;
    bool showBroken = false; // a reload failed after the old show was torn down
    uint32_t heldTime = 0;
    int64_t pendingJump = -1;
    bool reloadPending = false;
    bool looping = false;
    uint32_t loopFrom = 0;
    uint32_t loopTo = 0;
};
