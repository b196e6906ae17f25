// A capture draws every frame at the size of the video: a thin line across a 1280x720 frame has
// hard edges, one pixel from black to white. Drawn at half the size and scaled up (what a script's
// `scale = 0.5` did to captures before, and what --scale=0.5 still asks for) its edges ramp over
// several pixels, which is how an upscaled frame gives itself away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ShowcoreRun.h"
#include "assets/PngLoader.h"
#include "assets/PngWriter.h"

namespace fs = std::filesystem;

namespace {

// A white line two pixels high (at 720 lines: 213.3 pixels per unit at the quad's distance of 3)
// across the middle third of the picture, its edges a quarter pixel off the pixel centres. The
// script asks for half size, which a capture does not take.
const char* kThinLineScript = R"({VRLDS1}
paths {
    definition = @DEFS@;
    gfx = gfx/;
}
screen {
    scale = 0.5;
}
system {
    stop = 00:00:050;
}
graphics {
    white = white.png, GL_TEXTURE_2D;
}
line*DisplayTexture {
    texture = graphics[white];
    ypos = 0.00117;
    zpos = -3.0;
    xscale = 1.0;
    yscale = 0.0046875;
    alphablend = false;
}
timeline {
    line.start(00:00:000, 10);
}
)";

struct Column {
    int width = 0, height = 0;
    int brightest = 0;    // the line's brightest pixel in the middle column
    int sharpestStep = 0; // the largest change between two pixels next to each other in it
};

Column middleColumn(const fs::path& frame) {
    Column column;
    PngImage image;
    EXPECT_TRUE(loadPng(frame.string(), image) && image.decoded) << frame;
    if (!image.decoded)
        return column;
    column.width = image.width;
    column.height = image.height;
    int previous = -1;
    for (int y = 0; y < image.height; ++y) {
        const size_t at = (static_cast<size_t>(y) * image.width + image.width / 2) * image.bytesPerPixel;
        const int grey = image.pixels[at + 1]; // green: the line is white, the rest black
        column.brightest = std::max(column.brightest, grey);
        if (previous >= 0)
            column.sharpestStep = std::max(column.sharpestStep, std::abs(grey - previous));
        previous = grey;
    }
    return column;
}

TEST(FullSizeCapture, ThinLinesTellAFullSizeFrameFromAnUpscaledOne) {
    DemoFolder folder;
    folder.writeScript("line.txt", kThinLineScript);
    fs::create_directories(folder.root() / "gfx");
    std::string error;
    ASSERT_TRUE(writePng((folder.root() / "gfx" / "white.png").string(), 4, 4, 4,
                         std::vector<uint8_t>(4 * 4 * 4, 255), error))
        << error;

    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool fullSize;
    };
    const Case cases[] = {
        {"a capture draws at full size whatever the script's scale", {}, true},
        {"--scale=1 is the same", {"--scale=1"}, true},
        {"--scale=0.5 draws at half size and scales up", {"--scale=0.5"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = "frames-" + std::to_string(&c - cases);
        std::vector<std::string> args = {"line.txt", "--window=1280x720", "--capture=" + target, "--fps=10"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult run = folder.run(args);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const Column column = middleColumn(folder.root() / target / "frame-000000.png");
        EXPECT_EQ(column.width, 1280);
        EXPECT_EQ(column.height, 720);
        EXPECT_GE(column.brightest, 180); // the line is there in both
        if (c.fullSize)
            EXPECT_GE(column.sharpestStep, 250); // black to white from one pixel to the next
        else
            EXPECT_LE(column.sharpestStep, 160); // ramps: 0, 64, 191, 191, 64, 0
    }
}

} // namespace
