#include <gtest/gtest.h>

#include "BeatSync.h"
#include "assets/PngLoader.h"
#include "assets/PngWriter.h"
#include "support/AudioTestSupport.h"
#include "support/TempDir.h"

namespace {

// A click track: low thumps (a 90 Hz burst that dies in 40 ms) at the given times, a bright
// 5 kHz tick between them that the low band must not take for a kick.
bool writeClickTrack(const std::string& path, const std::vector<long>& thumpsMs, long tickMs, long lengthMs) {
    const int rate = 44100;
    return writeFloatWav(path, rate, 2, lengthMs * rate / 1000, [&](int64_t frame, int) {
        const double t = static_cast<double>(frame) / rate;
        double v = 0.0;
        for (long ms : thumpsMs) {
            const double since = t - ms / 1000.0;
            if (since >= 0.0 && since < 0.2)
                v += 0.8 * std::sin(2.0 * TestPi * 90.0 * since) * std::exp(-since / 0.04);
        }
        const double sinceTick = t - tickMs / 1000.0;
        if (sinceTick >= 0.0 && sinceTick < 0.02)
            v += 0.5 * std::sin(2.0 * TestPi * 5000.0 * sinceTick) * std::exp(-sinceTick / 0.005);
        return v;
    });
}

TEST(BeatSync, KicksOfTheGridAreConfirmedInTheAudioOrReportedMissing) {
    TempDir dir("beatsync");
    // Grid every 500 ms from 0 to 2000: the thump at 1000 is missing (only a tick at 1000), the
    // one for 1500 comes 30 ms late.
    ASSERT_TRUE(writeClickTrack(dir.file("clicks.wav"), {0, 500, 1530, 2000}, 1000, 2300));
    std::unique_ptr<audio::Sound> sound;
    ASSERT_EQ(audio::decodeSoundFile(dir.file("clicks.wav"), sound), audio::Result::Ok);

    const std::vector<beatsync::Kick> kicks = beatsync::confirmKicks(*sound, 0, 0, 2000, 500);
    ASSERT_EQ(kicks.size(), 5u);
    const struct {
        long ms;
        bool found;
    } expected[] = {{0, true}, {500, true}, {1000, false}, {1500, false}, {2000, true}};
    for (size_t i = 0; i < kicks.size(); ++i) {
        EXPECT_EQ(kicks[i].ms, expected[i].ms);
        EXPECT_EQ(kicks[i].found(), expected[i].found) << kicks[i].ms;
        if (expected[i].found) {
            EXPECT_NEAR(kicks[i].onsetMs, static_cast<double>(kicks[i].ms), 2.0);
        }
    }
    // A wider tolerance finds the late one, where it is.
    const std::vector<beatsync::Kick> wide = beatsync::confirmKicks(*sound, 0, 1500, 1500, 500, 4, 40);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_NEAR(wide[0].onsetMs, 1530.0, 2.0);
    // The same audio played from demo time 60000: the kicks and their bars in demo time.
    const std::vector<beatsync::Kick> later = beatsync::confirmKicks(*sound, 60000, 60000, 62000, 500);
    ASSERT_EQ(later.size(), 5u);
    EXPECT_NEAR(later[1].onsetMs, 60500.0, 2.0);
    EXPECT_EQ(later[0].bar, 31);
    EXPECT_TRUE(later[0].barStart);
    EXPECT_FALSE(later[1].barStart);
    EXPECT_FALSE(later[2].found());
}

// Twelve frames at 60 frames/s on a dim picture with a small moving block: a flash at frame 4
// that fades over two frames, and a cut at frame 8 (the bright half moves to the other side).
std::vector<beatsync::Look> writeAndReadFrames(const TempDir& dir) {
    const int w = 32, h = 18;
    std::vector<beatsync::Look> looks;
    for (int k = 0; k < 12; ++k) {
        std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 3));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool brightHalf = k < 8 ? x < w / 2 : x >= w / 2;
                int v = brightHalf ? 90 : 30;
                if (x / 4 == k % 8 && y < 4)
                    v = 200; // motion that is neither a cut nor a flash
                const int flash[] = {0, 0, 0, 0, 40, 25, 10};
                if (k < 7)
                    v += flash[k];
                for (int c = 0; c < 3; ++c)
                    pixels[static_cast<size_t>((y * w + x) * 3 + c)] = static_cast<uint8_t>(std::min(v, 255));
            }
        const std::string path = dir.file("frame-" + std::to_string(k) + ".png");
        std::string error;
        EXPECT_TRUE(writePng(path, w, h, 3, pixels, error)) << error;
        PngImage image;
        EXPECT_TRUE(loadPng(path, image));
        looks.push_back(beatsync::lookAt(image.pixels, image.width, image.height, image.bytesPerPixel));
    }
    return looks;
}

TEST(BeatSync, FindsTheFlashAndTheCutAndMeasuresThemFromTheNearestKick) {
    TempDir dir("beatsync");
    const std::vector<beatsync::Look> looks = writeAndReadFrames(dir);
    ASSERT_EQ(looks.size(), 12u);

    EXPECT_EQ(beatsync::flashFrames(looks, 0, 11, 6.0), std::vector<int>{4});
    EXPECT_EQ(beatsync::brightestFrame(looks, 0, 11), 4);
    EXPECT_EQ(beatsync::largestChange(looks, 0, 11), 8);
    EXPECT_EQ(beatsync::largestChange(looks, 0, 7), 4); // without the cut, the flash
    EXPECT_TRUE(beatsync::flashFrames(looks, 5, 11, 6.0).empty());
    // One flash due: it sets the bar (0.2 of its own rise of about 40); none due: the floor.
    EXPECT_NEAR(beatsync::flashRise(looks, 0, 11, 1, 6.0), 8.0, 1.0);
    EXPECT_EQ(beatsync::flashRise(looks, 0, 11, 0, 6.0), 6.0);

    // Kicks at 50 ms (frame 3) and 100 ms (frame 6); a bar starts at the first.
    std::vector<beatsync::Kick> kicks(2);
    kicks[0].ms = 50;
    kicks[0].barStart = true;
    kicks[1].ms = 100;
    const struct {
        int frame;
        bool barsOnly;
        int offset;
        long kickMs;
    } cases[] = {{4, false, +1, 50}, {8, false, +2, 100}, {8, true, +5, 50}, {2, false, -1, 50}};
    for (const auto& c : cases) {
        const beatsync::Offset off = beatsync::nearestKick(kicks, c.frame, 0, 60, c.barsOnly);
        EXPECT_EQ(off.frames, c.offset) << c.frame;
        EXPECT_EQ(off.kickMs, c.kickMs) << c.frame;
    }
}

TEST(BeatSync, FirstFrameShowingATime) {
    // Frame k shows start + k * 1000 / fps ms in whole milliseconds.
    const struct {
        long ms, start;
        int fps, frame;
    } cases[] = {{0, 0, 60, 0},          {16, 0, 60, 1},        {17, 0, 60, 2},  {500, 0, 60, 30},
                 {32000, 31000, 60, 60}, {30000, 31000, 60, 0}, {1000, 0, 4, 4}, {1001, 0, 4, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(beatsync::firstFrameAt(c.ms, c.start, c.fps), c.frame) << c.ms << " " << c.fps;
}

} // namespace
