#pragma once
// Offline rendering: a fixed time step per frame, each finished frame written as a PNG
// into a folder or piped into ffmpeg as one video file. A frame goes out on a thread of its own
// while the next one renders. Everything is written into a staging folder beside the target (for
// a folder, inside it) and replaces what was there only when finish is told the capture succeeded.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "base/StagingFolder.h"

class FrameBufferObject;

class FrameCapture {
public:
    FrameCapture(std::string target, bool toVideo, int fps);
    ~FrameCapture();
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    // Before any loading: the folder can be created (it is), or the video file's folder exists and
    // the target is no folder, FIFO or device; the staging folder is made. False with the reason.
    bool checkTarget(std::string& error);
    // Video only, before open: the frames are read from the show's stage of width x height
    // instead of the window, and the encoder scales them up into the window's letterbox (x, y from
    // the window's lower left, as GL counts) and clears the bands around it, as the show does.
    // That reads a quarter of the pixels back at half scale and leaves the scaling to the
    // encoder's fast code.
    void readFromStage(int width, int height, int boxX, int boxY, int boxWidth, int boxHeight);
    // Prepares the target for frames of width x height (the window); `soundTrack` is a WAV
    // file for the video's sound, or empty for none.
    bool open(int width, int height, const std::string& soundTrack, std::string& error);
    // Reads the finished frame back from GL (from `stage` when reading from the stage, else from
    // the window) and hands it to the writer. False when the frame before could not be written
    // (the error of a frame shows with the next call or with close), or when the stage is gone.
    bool writeFrame(const FrameBufferObject* stage, std::string& error);
    // Waits for the last frame, ends the video stream and waits for the encoder; true when
    // everything was written.
    bool close(std::string& error);
    // After close: a capture that succeeded replaces the target (the video file; in a folder the
    // frames and music.wav, and frames of an older, longer capture beyond the new last one go);
    // one that did not leaves it as it was, and a folder the capture created goes again when
    // empty. The staging folder is gone either way. False with the reason when the replacing fails.
    bool finish(bool succeeded, std::string& error);

    // Where the music of the capture is written: music.wav in the staging folder (after checkTarget).
    std::string musicTrack() const { return staging.file("music.wav"); }
    // The staging folder the frames go to until finish; empty before checkTarget or open.
    const std::string& stagingFolder() const { return staging.path(); }

    const std::string& folder() const { return target; }
    // Frames handed over, less the one that failed; after close, the frames in the target.
    int framesWritten() const { return frameIndex; }

    // Ticks of the demo clock while capturing: 0 at the loop start, then frame k at k * 1000 / fps.
    static void installClock(int fps);
    static uint32_t fixedTicks();

private:
    std::string target;
    bool toVideo;
    int fps;
    int width = 0;
    int height = 0;
    int stageWidth = 0; // 0: frames come from the window
    int stageHeight = 0;
    int box[4] = {}; // the letterbox the stage fills: x, y, width, height
    int frameIndex = 0;
    std::vector<uint8_t> pixels; // read back from GL, rows bottom up
    int pipeFd = -1;
    pid_t encoder = -1;
    StagingFolder staging;
    bool createdFolder = false; // checkTarget made the capture folder

    // The writer: it owns `outgoing` and `converted` while `busy`.
    void writerLoop();
    // Turns the frame over (and into YUV for the encoder) and writes it.
    bool store(int index, std::string& error);
    // Waits until the frame handed over is out; false with its error when it failed.
    bool waitForWriter(std::string& error);
    std::thread writer;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint8_t> outgoing;
    unsigned outgoingFormat = 0; // the GL format it was read in
    int outgoingWidth = 0;
    int outgoingHeight = 0;
    std::vector<uint8_t> converted; // what goes into the file or the pipe
    int outgoingIndex = 0;
    bool busy = false;
    bool stopping = false;
    bool failed = false;
    bool failureReported = false;
    std::string failure;
};
