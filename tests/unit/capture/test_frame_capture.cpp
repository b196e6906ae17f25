#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/FrameBufferObject.h"
#include "capture/FrameCapture.h"
#include "support/GpuTestSupport.h"
#include "support/TempDir.h"

namespace {

using FrameCaptureGL = GLTest;

// Frames are written on a thread of their own while the next one renders: every frame still
// lands in its file (in the staging folder until the capture is finished), and a frame that cannot
// be written stops the capture one call later with the reason, counted out of the frames written.
TEST_F(FrameCaptureGL, FramesGoOutBehindTheRenderingAndAFailedOneStopsTheCapture) {
    TempDir dir;
    const std::string folder = dir.file("frames");
    FrameCapture capture(folder, false, 60);
    std::string error;
    ASSERT_TRUE(capture.open(windowWidth, windowHeight, "", error)) << error;
    for (int frame = 0; frame < 3; ++frame) {
        glClearColor(0.1f * static_cast<float>(frame), 0.5f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(capture.writeFrame(nullptr, error)) << error;
    }
    ASSERT_TRUE(capture.writeFrame(nullptr, error)) << error; // waits for frame 2, hands over frame 3
    ASSERT_EQ(std::filesystem::path(capture.stagingFolder()).parent_path(), std::filesystem::path(folder));
    for (int frame = 0; frame < 3; ++frame) {
        const std::string name = "/frame-00000" + std::to_string(frame) + ".png";
        EXPECT_TRUE(std::filesystem::exists(capture.stagingFolder() + name)) << frame;
        EXPECT_FALSE(std::filesystem::exists(folder + name)) << "in place before the capture is finished";
    }

    // The folder goes away: frame 3 may already be out, frame 4 cannot be.
    std::filesystem::remove_all(folder);
    bool stopped = false;
    for (int call = 0; call < 3 && !stopped; ++call)
        stopped = !capture.writeFrame(nullptr, error);
    ASSERT_TRUE(stopped);
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    const int written = capture.framesWritten();
    EXPECT_TRUE(written == 4 || written == 3) << written;
    error.clear();
    EXPECT_FALSE(capture.writeFrame(nullptr, error)) << "nothing goes out after a failure";
    EXPECT_EQ(capture.framesWritten(), written);
    std::string closing;
    capture.close(closing);
    EXPECT_EQ(capture.framesWritten(), written);
}

// A finished capture moves its frames over those of the folder and drops older frames beyond its
// own; one that failed leaves the folder as it was. No staging folder stays either way.
TEST_F(FrameCaptureGL, FinishReplacesTheFolderOnlyWhenTheCaptureSucceeded) {
    TempDir dir;
    const std::string folder = dir.file("frames");
    std::filesystem::create_directories(folder);
    for (int frame = 0; frame < 4; ++frame)
        dir.write("frames/frame-00000" + std::to_string(frame) + ".png", "old");
    for (const bool succeeded : {false, true}) {
        FrameCapture capture(folder, false, 60);
        std::string error;
        ASSERT_TRUE(capture.checkTarget(error)) << error;
        ASSERT_TRUE(capture.open(windowWidth, windowHeight, "", error)) << error;
        for (int frame = 0; frame < 2; ++frame)
            ASSERT_TRUE(capture.writeFrame(nullptr, error)) << error;
        ASSERT_TRUE(capture.close(error)) << error;
        ASSERT_TRUE(capture.finish(succeeded, error)) << error;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string() + (entry.file_size() == 3 ? " old" : " new"));
        std::sort(names.begin(), names.end());
        const std::vector<std::string> kept = {"frame-000000.png old", "frame-000001.png old",
                                               "frame-000002.png old", "frame-000003.png old"};
        const std::vector<std::string> replaced = {"frame-000000.png new", "frame-000001.png new"};
        EXPECT_EQ(names, succeeded ? replaced : kept);
    }
}

// A capture reading the stage was told its size up front: a frame without that stage (or with one
// of another size) is not sent to the encoder as garbage but ends the capture with the reason.
TEST_F(FrameCaptureGL, ReadingFromAStageThatIsGoneEndsTheCapture) {
    TempDir dir;
    FrameBufferObject stage(32, 18, true, false);
    ASSERT_TRUE(stage.complete) << stage.status;
    FrameBufferObject other(16, 9, true, false);
    const FrameBufferObject* frames[] = {nullptr, &other};
    for (const FrameBufferObject* given : frames) {
        FrameCapture capture(dir.file(given ? "other.mp4" : "none.mp4"), true, 10);
        capture.readFromStage(32, 18, 0, 0, 64, 36);
        std::string error;
        ASSERT_TRUE(capture.open(64, 36, "", error)) << error;
        ASSERT_TRUE(capture.writeFrame(&stage, error)) << error;
        EXPECT_FALSE(capture.writeFrame(given, error));
        EXPECT_NE(error.find("32x18 stage"), std::string::npos) << error;
        EXPECT_EQ(capture.framesWritten(), 1);
        std::string closing;
        EXPECT_TRUE(capture.close(closing)) << closing; // the frame before is in the file
    }
}

} // namespace
