// The neon loading bar: it reveals the fill picture step by step, falls back to the plain bar
// when a picture is missing, and leaves no GL state behind for the show.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/NeonProgressBar.h"
#include "assets/Texture.h"
#include "support/GpuTestSupport.h"

namespace {

// Runs the test body in another working folder (the bar's pictures are found relative to it).
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder) : saved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingFolder() { std::filesystem::current_path(saved); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path saved;
};

int brightnessOfShownPixel(int x, int y) {
    uint8_t rgba[4];
    glReadBuffer(GL_FRONT);
    GLTestWindow::readPixel(x, y, rgba);
    glReadBuffer(GL_BACK);
    return rgba[0] + rgba[1] + rgba[2];
}

} // namespace

class NeonProgressBarGL : public GLTest {};

TEST_F(NeonProgressBarGL, RevealsTheFillOneStepAtATime) {
    WorkingFolder folder(SHOWCORE_SOURCE_DIR);
    NeonProgressBar bar;
    bar.setTotal(6);
    CoutCapture log;
    bar.setup();
    ASSERT_TRUE(bar.hasPictures()) << log.text();
    EXPECT_EQ(log.text(), "");
    glEnable(GL_DEPTH_TEST);
    GLint boundBefore = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);

    bar.draw(); // the screen step's first draw: an empty bar over the background
    EXPECT_FLOAT_EQ(bar.shownFraction, 0.0f);
    const int emptyLeft = brightnessOfShownPixel(16, 32);

    for (int i = 0; i < 3; ++i)
        bar.step();
    EXPECT_EQ(bar.count, 3);
    EXPECT_FLOAT_EQ(bar.shownFraction, 0.5f);
    // The left half of the bar glows, the right half is still the dark inside of the frame.
    EXPECT_GT(brightnessOfShownPixel(16, 32), emptyLeft + 200);
    EXPECT_LT(brightnessOfShownPixel(48, 32), 120);

    for (int i = 0; i < 3; ++i)
        bar.step();
    EXPECT_FLOAT_EQ(bar.shownFraction, 1.0f);
    EXPECT_GT(brightnessOfShownPixel(48, 32), 300);
    bar.step(); // a seventh step changes nothing
    EXPECT_EQ(bar.count, 6);
    EXPECT_FLOAT_EQ(bar.shownFraction, 1.0f);

    // State the show relies on is as it was.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, boundBefore);
}

TEST_F(NeonProgressBarGL, MissingPicturesFallBackToThePlainBar) {
    TempDir empty;
    WorkingFolder folder(empty.path);
    NeonProgressBar bar;
    bar.setTotal(2);
    CoutCapture log;
    bar.setup();
    EXPECT_FALSE(bar.hasPictures());
    EXPECT_EQ(log.text(), "NeonProgressBar: cannot load 'resources/graphics/Loading1.png' or "
                          "'resources/graphics/Loading2.png', showing a plain bar\n");
    bar.step();
    bar.step();
    EXPECT_EQ(bar.count, 2);
    // Halfway: the plain bar's white fill covers the left half of its inside, not the right.
    EXPECT_GT(brightnessOfShownPixel(16, 32), 600);
    EXPECT_EQ(brightnessOfShownPixel(40, 32), 0);
}

TEST_F(NeonProgressBarGL, OnePictureMissingIsEnoughToFallBack) {
    TempDir root;
    std::filesystem::create_directories(root.path / "resources/graphics");
    std::filesystem::copy_file(std::filesystem::path(SHOWCORE_SOURCE_DIR) / "resources/graphics/Loading1.png",
                               root.path / "resources/graphics/Loading1.png");
    WorkingFolder folder(root.path);
    NeonProgressBar bar;
    CoutCapture log;
    bar.setup();
    EXPECT_FALSE(bar.hasPictures());
    bar.draw();
    EXPECT_NE(log.text().find("showing a plain bar"), std::string::npos);
}
