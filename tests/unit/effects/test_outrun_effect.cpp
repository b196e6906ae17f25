#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/Binary.h"
#include "assets/DataBinaryPool.h"
#include "assets/DataFBOPool.h"
#include "assets/DataTexturePool.h"
#include "assets/GLBuffer.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/Texture.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "effects/OutrunEffect.h"
#include "support/GpuTestSupport.h"
#include "support/StdoutCapture.h"

namespace {

using Args = std::vector<std::pair<std::string, std::string>>;

constexpr int mapBytes = 3600;

// A colour map whose every byte tells its own place: byte i holds i modulo 251.
std::vector<uint8_t> countingMap(int size = mapBytes) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 251);
    return bytes;
}

std::vector<uint8_t> uniformMap(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < mapBytes / 3; ++i)
        bytes.insert(bytes.end(), {r, g, b});
    return bytes;
}

// A 2 x 2 picture of one colour.
std::vector<uint8_t> flat(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    return pixels;
}

// The road as its tile quads lay it out: every row a left verge out to -45, the tiles from -3.5,
// and a right verge from the inner edge of the last tile out to 45, each quad in its tile's colour
// (the verges in their edge tile's) and bent at the row's near and far edge. The strips must show
// what these would show.
void drawTileQuads(const RoadTilemap& road, const std::vector<uint8_t>& map) {
    const float x0 = -road.width / 2.0f;
    const float x1 = road.width / 2.0f - road.tileSize;
    glBegin(GL_QUADS);
    for (int row = 0; row < road.generatedRows; ++row) {
        const float z = road.rowEdges[static_cast<size_t>(row)];
        const float zf = road.rowEdges[static_cast<size_t>(row) + 1];
        const float d0 = z + road.scroll;
        const float d1 = d0 - road.tileSize;
        const float nearX = 2.0f * road.turn * road.bend(d0), nearY = 2.7f * road.hill * road.bend(d0);
        const float farX = 2.0f * road.turn * road.bend(d1), farY = 2.7f * road.hill * road.bend(d1);
        const uint8_t* colours = map.data() + static_cast<size_t>(row % road.rowsPerRepeat) * 300;
        auto quad = [&](float left, float right, int tile) {
            const uint8_t* rgb = colours + 3 * tile;
            glColor3f(rgb[0] / 256.0f, rgb[1] / 256.0f, rgb[2] / 256.0f);
            glVertex3f(left + nearX, nearY, z);
            glVertex3f(right + nearX, nearY, z);
            glVertex3f(right + farX, farY, zf);
            glVertex3f(left + farX, farY, zf);
        };
        quad(-45.0f, x0, 0);
        float x = x0;
        for (int k = 0; k < road.tilesAcross; ++k) {
            const float xr = x + road.tileSize;
            quad(x, xr, k);
            x = xr;
        }
        quad(x1, 45.0f, road.tilesAcross - 1);
    }
    glEnd();
}

// The road effect "road" with its resources in the pools: an opaque blue backdrop, an invisible
// palm, a transparent car and a red one, and a framebuffer "offscreen". The projection is the
// engine's frustum on a 64 x 64 window.
class OutrunGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        writeImage(dir, "sky.png", 2, 2, 4, flat(0, 0, 255, 255));
        writeImage(dir, "palm.png", 2, 2, 4, flat(0, 0, 0, 0));
        writeImage(dir, "ghost.png", 2, 2, 4, flat(0, 0, 0, 0));
        writeImage(dir, "red.png", 2, 2, 4, flat(255, 0, 0, 255));
        // A backdrop of blue sky (alpha 0) over green hills (alpha 1) up to three quarters of its
        // height; PNG rows run top first.
        std::vector<uint8_t> hills;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 2; ++column)
                hills.insert(hills.end(), row < 2 ? std::initializer_list<uint8_t>{0, 0, 255, 0}
                                                  : std::initializer_list<uint8_t>{0, 255, 0, 255});
        writeImage(dir, "hills.png", 2, 8, 4, hills);
        for (const char* name : {"sky", "palm", "ghost", "red", "hills"})
            textures.addTexture(name,
                                loadTexture(dir.file(std::string(name) + ".png"), GL_TEXTURE_2D, false));
        fbos.addFBO("offscreen", std::make_unique<FrameBufferObject>(32, 32, false, false));
        CurrentPools::textures = &textures;
        CurrentPools::binaries = &binaries;
        CurrentPools::fbos = &fbos;
        setMap(countingMap());

        params.setName("road");
        params.set("roadmap", "map");
        params.set("treetex", "palm");
        params.set("outrunbg", "sky");
        params.set("sun", "ghost");
        params.set("car_straight", "ghost");
        params.set("car_left", "red");
        effect.params = &params;
        // The engine's frustum over the whole window, so that pixel rows are easy to reason about.
        glViewport(0, 0, windowWidth, windowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -0.5625, 0.5625, 1.0, 800.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void setMap(std::vector<uint8_t> bytes) {
        binaries.addBinary("map", std::make_unique<Binary>(std::move(bytes)));
    }

    void initQuietly() {
        CoutCapture quiet;
        effect.init();
    }

    void call(const std::string& method, const Args& args) {
        ParameterGroup group;
        group.set("object", "road");
        group.set("method", method);
        for (const auto& [key, value] : args)
            group.set(key, value);
        effect.callMethod(method, &group);
    }

    // One frame as the action pool runs it: the draw, then the time recorded.
    void frame(uint32_t t) {
        effect.draw(t);
        effect.lastDrawTime = t;
    }

    static void clearWindow() {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The window's pixels after drawing the road one way (its matrix as the effect sets it).
    static std::vector<uint8_t> roadPicture(const RoadTilemap& road, const std::function<void()>& drawRoad) {
        clearWindow();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glPushMatrix();
        glTranslatef(0.0f, road.cameraHeight, road.scroll);
        drawRoad();
        glPopMatrix();
        std::vector<uint8_t> pixels(static_cast<size_t>(windowWidth) * windowHeight * 4);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static std::vector<int> pixel(int x, int y) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    // The colour map the fixture put in the pool.
    std::vector<uint8_t> mapBytes() const { return binaries.getBinary("map")->bytes; }

    TempDir dir{"outrun"};
    DataTexturePool textures;
    DataBinaryPool binaries;
    DataFBOPool fbos;
    ParameterGroup params;
    OutrunEffect effect;
};

TEST_F(OutrunGLTest, InitBuildsTheRoadOnceAndASecondInitOnlyResetsTheMotion) {
    CoutCapture log;
    effect.init();
    ASSERT_NE(effect.road, nullptr);
    RoadTilemap* road = effect.road.get();
    EXPECT_NE(log.text().find("Tilemap genereated 293760 / 336000\n"), std::string::npos) << log.text();
    EXPECT_FLOAT_EQ(road->tileSize, 0.07f);
    EXPECT_EQ(road->capacity, 336000);
    EXPECT_EQ(road->buffer->vertexCount, 112000);
    EXPECT_EQ(road->buffer->colorSize, 3);
    EXPECT_EQ(road->buffer->indexBuffer, 0u);
    EXPECT_FLOAT_EQ(road->cameraHeight, -0.75f);
    EXPECT_FLOAT_EQ(road->speed, 0.005f);
    EXPECT_EQ(effect.backgroundTexture, textures.getTexture("sky"));
    EXPECT_EQ(effect.treeTexture, textures.getTexture("palm"));
    EXPECT_EQ(effect.carTexture, textures.getTexture("ghost"));

    // The rows step away from -1 by one tile each; the strips start at the first row's near edge
    // and reach across both verges, out to -45 and 45.
    ASSERT_EQ(road->rowEdges.size(), 241u);
    EXPECT_EQ(road->rowEdges[0], -1.0f);
    EXPECT_NEAR(road->rowEdges[1], -1.07f, 1e-6f);
    EXPECT_NEAR(road->rowEdges[240], -1.0f - 240 * 0.07f, 1e-4f);
    road->deform(720);
    ASSERT_GE(road->strips.size(), 20u);
    const float* corner = road->strips.data(); // u v x y z
    EXPECT_EQ(corner[2], -45.0f);
    EXPECT_EQ(corner[7], 45.0f);
    EXPECT_EQ(corner[4], -1.0f);
    EXPECT_FLOAT_EQ(corner[0], -45.0f / 7.0f + 0.5f);
    EXPECT_FLOAT_EQ(corner[5], 45.0f / 7.0f + 0.5f);

    call("softTurn", {{"p1", "00:01:000"}, {"p2", "00:02:000"}, {"p3", "0.0"}, {"p4", "1.0"}});
    road->scroll = 0.5f;
    road->treeScroll = 0.7f;
    road->turn = 1.0f;
    road->hill = -1.0f;
    road->speed = 0.02f;
    road->backgroundScroll = 0.3f;
    road->cameraHeight = 2.0f;
    CoutCapture again;
    effect.init();
    EXPECT_EQ(effect.road.get(), road);
    EXPECT_EQ(again.text().find("Tilemap"), std::string::npos);
    EXPECT_EQ(road->scroll, 0.0f);
    EXPECT_EQ(road->treeScroll, 0.0f);
    EXPECT_EQ(road->turn, 0.0f);
    EXPECT_EQ(road->hill, 0.0f);
    EXPECT_FLOAT_EQ(road->speed, 0.005f);
    EXPECT_FLOAT_EQ(road->cameraHeight, -0.75f);
    EXPECT_FLOAT_EQ(road->backgroundScroll, 0.3f);
    EXPECT_EQ(road->turnTween.end.totalMilliseconds, 2000);
}

TEST_F(OutrunGLTest, ColourMapBecomesOneTexelPerTileRepeatingAlongTheRoad) {
    initQuietly();
    RoadTilemap& road = *effect.road;
    ASSERT_NE(road.colourTexture, 0u);
    std::vector<uint8_t> texels(100 * 12 * 3);
    glBindTexture(GL_TEXTURE_2D, road.colourTexture);
    GLint width = 0, height = 0, wrapS = 0, wrapT = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 12);
    // Past the outer tiles the verges take the edge tiles' colours; along the road the map repeats.
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_REPEAT);
    // Each byte of the map, read as byte / 256, in its texel.
    for (int i : {0, 1, 2, 299, 300, 1500, 3599})
        EXPECT_EQ(texels[static_cast<size_t>(i)], std::lround((i % 251) / 256.0 * 255.0)) << "byte " << i;
    // The strips take whole rows of the map: a strip's edges fall on row boundaries, 12 rows a repeat.
    road.deform(720);
    for (size_t corner = 0; corner < road.strips.size() / 5; ++corner) {
        const float rows = road.strips[corner * 5 + 1] * 12.0f;
        EXPECT_NEAR(rows, std::round(rows), 1e-3f) << "corner " << corner;
    }
}

TEST_F(OutrunGLTest, FlatRoadKeepsItsShapeAndABendShiftsEachStripEdge) {
    initQuietly();
    RoadTilemap& road = *effect.road;
    // The strips are laid out for the height of the view the road is drawn into: 720 lines here.
    glViewport(0, 0, 1280, 720);
    effect.lastDrawTime = 1000;
    frame(1020);
    for (size_t corner = 0; corner < road.strips.size() / 5; ++corner) {
        const float* c = &road.strips[corner * 5];
        ASSERT_EQ(std::fabs(c[2]), 45.0f) << "corner " << corner;
        ASSERT_EQ(c[3], 0.0f) << "corner " << corner;
    }

    road.turn = 0.5f;
    road.hill = -1.0f;
    frame(1040);
    // The eleventh strip: its near edge bends as its first row's near edge, its far edge as its
    // last row's far edge; z stays on the rows' edges.
    int first = 0;
    for (int strip = 0; strip < 10; ++strip)
        first += road.stripRows(first, 720);
    const int last = first + road.stripRows(first, 720) - 1;
    ASSERT_GT(road.strips.size(), 11u * 20u);
    const float* c = &road.strips[10 * 20];
    const float d0 = road.rowEdges[static_cast<size_t>(first)] + road.scroll;
    const float d1 = road.rowEdges[static_cast<size_t>(last)] + road.scroll - 0.07f;
    const float b0 = std::cos(d0 * 0.07f) - 1.0f;
    const float b1 = std::cos(d1 * 0.07f) - 1.0f;
    EXPECT_LT(b1, -0.01f); // far enough for the shift to show
    EXPECT_NEAR(c[2], -45.0f + 2.0f * 0.5f * b0, 1e-5f);
    EXPECT_NEAR(c[3], 2.7f * -1.0f * b0, 1e-5f);
    EXPECT_NEAR(c[7], 45.0f + 2.0f * 0.5f * b0, 1e-5f);
    EXPECT_NEAR(c[12], 45.0f + 2.0f * 0.5f * b1, 1e-5f);
    EXPECT_NEAR(c[18], 2.7f * -1.0f * b1, 1e-5f);
    EXPECT_EQ(c[4], road.rowEdges[static_cast<size_t>(first)]);
    EXPECT_EQ(c[14], road.rowEdges[static_cast<size_t>(last) + 1]);
}

// How far the road and the trees move in one frame, and how they wrap.
struct StepCase {
    const char* name;
    uint32_t previous;
    uint32_t now;
    float speed;
    float scrollBefore;
    float scrollAfter;
    float treesAfter; // the trees wrap by their spacing of 1.4
};

class OutrunStepTest : public OutrunGLTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(OutrunStepTest, RoadAndTreesAdvanceBySpeedTimesFrameTime) {
    const StepCase& c = GetParam();
    initQuietly();
    RoadTilemap& road = *effect.road;
    road.speed = c.speed;
    road.scroll = c.scrollBefore;
    road.treeScroll = c.scrollBefore;
    effect.lastDrawTime = c.previous;
    effect.draw(c.now);
    EXPECT_NEAR(road.scroll, c.scrollAfter, 1e-5f);
    EXPECT_NEAR(road.treeScroll, c.treesAfter, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, OutrunStepTest,
    ::testing::Values(StepCase{"OrdinaryFrame", 1000, 1020, 0.005f, 0.1f, 0.2f, 0.2f},
                      StepCase{"GapOverASecondCountsAsSixteenMs", 1000, 2001, 0.005f, 0.1f, 0.18f, 0.18f},
                      StepCase{"ExactlyOneSecondIsKept", 1000, 2000, 0.0005f, 0.1f, 0.6f, 0.6f},
                      StepCase{"ClockGoingBackCountsAsSixteenMs", 5000, 4000, 0.005f, 0.1f, 0.18f, 0.18f},
                      StepCase{"PastOnePeriodWrapsBack", 1000, 1020, 0.005f, 0.8f, 0.06f, 0.9f},
                      StepCase{"StandingStillAtZeroWrapsToOnePeriod", 1000, 1020, 0.0f, 0.0f, 0.84f, 1.4f},
                      StepCase{"SlowFrameWrapsByWholePeriods", 1000, 1500, 0.011f, 0.3f, 0.76f, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

// A ramp from 00:10:000 to 00:12:000; the value after a frame at each time, frames in order.
struct RampCase {
    const char* name;
    const char* method;
    const char* start;
    const char* end;
    std::vector<std::pair<uint32_t, float>> frames;
};

class OutrunRampTest : public OutrunGLTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(OutrunRampTest, ValueFollowsTheRampOnlyInsideItsSpan) {
    const RampCase& c = GetParam();
    initQuietly();
    call(c.method, {{"p1", c.start}, {"p2", c.end}, {"p3", "0.25"}, {"p4", "1.25"}});
    RoadTilemap& road = *effect.road;
    const std::string method = c.method;
    float& value = method == "softTurn" ? road.turn : method == "softHill" ? road.hill : road.speed;
    for (const auto& [t, expected] : c.frames) {
        frame(t);
        EXPECT_NEAR(value, expected, 1e-5f) << "at " << t << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, OutrunRampTest,
    ::testing::Values(
        RampCase{"TurnBeforeInsideAtEndAndAfter",
                 "softTurn",
                 "00:10:000",
                 "00:12:000",
                 {{9999, 0.0f}, {10000, 0.25f}, {11000, 0.75f}, {12000, 1.25f}, {15000, 1.25f}}},
        RampCase{"HillKeepsTheLastValueReachedWhenFramesSkipTheEnd",
                 "softHill",
                 "00:10:000",
                 "00:12:000",
                 {{10500, 0.5f}, {11500, 1.0f}, {13000, 1.0f}}},
        RampCase{"SpeedRampWithEqualTimesNeverChanges",
                 "softSpeed",
                 "00:10:000",
                 "00:10:000",
                 {{9000, 0.005f}, {10000, 0.005f}, {11000, 0.005f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A speed ramp driven at several frame rates: by the same time the road and the trees have covered
// the same distance, and at 60 frames/s the same as the per-frame steps it was tuned with (the road
// at the previous frame's speed, the trees at this frame's).
TEST_F(OutrunGLTest, ASpeedRampCoversTheSameDistanceAtEveryFrameRate) {
    initQuietly();
    call("softSpeed", {{"p1", "00:01:000"}, {"p2", "00:02:000"}, {"p3", "0.005"}, {"p4", "0.011"}});
    RoadTilemap& road = *effect.road;
    const auto speedAt = [](uint32_t t) {
        return t < 1000 ? 0.005f : std::min(0.011f, 0.005f + 0.006f * (t - 1000) / 1000.0f);
    };
    std::vector<std::pair<float, float>> reached;
    for (uint32_t fps : {60u, 30u, 120u, 25u}) {
        effect.reset();
        effect.lastDrawTime = 0;
        float road60 = 0.0f, trees60 = 0.0f;
        uint32_t previous = 0;
        for (uint32_t k = 1; k * 1000 / fps <= 2400; ++k) {
            const uint32_t t = k * 1000 / fps;
            effect.advanceTo(t);
            effect.lastDrawTime = t;
            road60 += static_cast<float>(t - previous) * speedAt(previous);
            trees60 += static_cast<float>(t - previous) * speedAt(t);
            previous = t;
        }
        ASSERT_EQ(previous, 2400u);
        // Unwrapped: the road wraps by 0.84, the trees by 1.4.
        const float roadWrapped = std::fmod(road60, 0.84f), treesWrapped = std::fmod(trees60, 1.4f);
        if (fps == 60) {
            EXPECT_NEAR(road.scroll, roadWrapped, 0.002f);
            EXPECT_NEAR(road.treeScroll, treesWrapped, 0.002f);
        }
        reached.emplace_back(road.scroll, road.treeScroll);
    }
    for (const auto& [scroll, trees] : reached) {
        EXPECT_NEAR(scroll, reached[0].first, 1e-4f);
        EXPECT_NEAR(trees, reached[0].second, 1e-4f);
    }
}

struct PanCase {
    const char* name;
    std::vector<uint32_t> frames; // draw times after a draw at 1000 ms
    float frames60;               // the pan in frames of 1000/60 ms
};
void PrintTo(const PanCase& c, std::ostream* os) {
    *os << c.name;
}

class OutrunBackdrop : public OutrunGLTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(OutrunBackdrop, PansAgainstTheCurveWithTheFrameTime) {
    initQuietly();
    effect.road->turn = 1.5f;
    effect.lastDrawTime = 1000;
    for (uint32_t time : GetParam().frames)
        frame(time);
    // In picture widths: the picture is 10/3 as wide as one that repeats 2.5 times across the
    // backdrop, so it pans 0.3 times the per-frame step such a picture was tuned with.
    const float step = 0.3f * 2.0f * 1.5f * (std::cos(3.0f * 0.07f) - 1.0f) / 30.0f;
    EXPECT_NEAR(effect.road->backgroundScroll, GetParam().frames60 * step, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutrunBackdrop,
    ::testing::Values(
        // A tenth of a second pans six steps of the rate the road was tuned at, at any rate.
        PanCase{"SixtyFramesASecond", {1017, 1033, 1050, 1067, 1083, 1100}, 6.0f},
        PanCase{"ThirtyFramesASecond", {1033, 1067, 1100}, 6.0f}, PanCase{"TenFramesASecond", {1100}, 6.0f},
        // A pause over a second counts as one 16 ms frame.
        PanCase{"APauseCountsAsOneFrame", {1010, 2500}, 0.6f + 0.96f}),
    [](const auto& info) { return std::string(info.param.name); });

// Methods: what each one changes.
struct MethodCase {
    const char* name;
    const char* method;
    Args args;
    std::function<void(OutrunGLTest&, OutrunEffect&)> check;
    const char* log;
};

class OutrunMethodTest : public OutrunGLTest, public ::testing::WithParamInterface<MethodCase> {
public:
    DataTexturePool& texturePool() { return textures; }
    DataFBOPool& fboPool() { return fbos; }
};

TEST_P(OutrunMethodTest, ChangesOnlyWhatItNames) {
    const MethodCase& c = GetParam();
    initQuietly();
    effect.renderTarget = fbos.getFBO("offscreen");
    CoutCapture log;
    call(c.method, c.args);
    EXPECT_EQ(log.text(), c.log);
    c.check(*this, effect);
}

void expectRamp(const TimeTween& tween, const Timestamp& start, const Timestamp& end) {
    EXPECT_EQ(tween.start.totalMilliseconds, 4000);
    EXPECT_EQ(tween.end.totalMilliseconds, 6500);
    EXPECT_FLOAT_EQ(tween.from[0], -0.5f);
    EXPECT_FLOAT_EQ(tween.to[0], 2.0f);
    EXPECT_EQ(start.totalMilliseconds, 4000);
    EXPECT_EQ(end.totalMilliseconds, 6500);
}

const Args rampArgs = {{"p1", "00:04:000"}, {"p2", "00:06:500"}, {"p3", "-0.5"}, {"p4", "2.0"}};

INSTANTIATE_TEST_SUITE_P(
    Methods, OutrunMethodTest,
    ::testing::Values(
        MethodCase{"SoftTurnSetsTheTurnRamp", "softTurn", rampArgs,
                   [](OutrunGLTest&, OutrunEffect& e) {
                       expectRamp(e.road->turnTween, e.turnStart, e.turnEnd);
                       EXPECT_EQ(e.road->hillTween.end.totalMilliseconds, 0);
                       EXPECT_EQ(e.road->turn, 0.0f);
                   },
                   ""},
        MethodCase{"SoftHillSetsTheHillRamp", "softHill", rampArgs,
                   [](OutrunGLTest&, OutrunEffect& e) {
                       expectRamp(e.road->hillTween, e.hillStart, e.hillEnd);
                       EXPECT_EQ(e.road->turnTween.end.totalMilliseconds, 0);
                   },
                   ""},
        MethodCase{"SoftSpeedSetsTheSpeedRamp", "softSpeed", rampArgs,
                   [](OutrunGLTest&, OutrunEffect& e) {
                       expectRamp(e.road->speedTween, e.speedStart, e.speedEnd);
                       EXPECT_FLOAT_EQ(e.road->speed, 0.005f);
                   },
                   ""},
        MethodCase{"CarTextureTakesTheTextureNamedByTheParameter",
                   "car_texture",
                   {{"p2", "car_left"}},
                   [](OutrunGLTest& t, OutrunEffect& e) {
                       EXPECT_EQ(e.carTexture,
                                 static_cast<OutrunMethodTest&>(t).texturePool().getTexture("red"));
                   },
                   ""},
        MethodCase{"CarTextureOfAnUnknownParameterLeavesNoCar",
                   "car_texture",
                   {{"p2", "car_reverse"}},
                   [](OutrunGLTest&, OutrunEffect& e) { EXPECT_EQ(e.carTexture, nullptr); },
                   "OutrunEffect 'road' : no parameter 'car_reverse' names a car texture, it is not drawn\n"},
        MethodCase{"UnknownMethodIsIgnored", "softDrift", rampArgs,
                   [](OutrunGLTest& t, OutrunEffect& e) {
                       EXPECT_EQ(e.road->turnTween.end.totalMilliseconds, 0);
                       EXPECT_EQ(e.road->hillTween.end.totalMilliseconds, 0);
                       EXPECT_EQ(e.road->speedTween.end.totalMilliseconds, 0);
                       EXPECT_EQ(e.renderTarget,
                                 static_cast<OutrunMethodTest&>(t).fboPool().getFBO("offscreen"));
                       EXPECT_EQ(e.carTexture,
                                 static_cast<OutrunMethodTest&>(t).texturePool().getTexture("ghost"));
                   },
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutrunGLTest, FrameShowsTheRoadBelowTheBackdropAndLeavesTheStateClean) {
    setMap(uniformMap(200, 100, 50));
    initQuietly();
    clearWindow();
    effect.lastDrawTime = 1000;
    frame(1020);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Bottom middle: the road, with hardly any haze so low down.
    const std::vector<int> road = pixel(32, 0);
    EXPECT_NEAR(road[0], 197, 6);
    EXPECT_NEAR(road[1], 98, 6);
    EXPECT_NEAR(road[2], 51, 6);
    // Above the haze: the backdrop; above the backdrop: what was there before.
    EXPECT_EQ(pixel(32, 44), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(pixel(32, 62), (std::vector<int>{0, 0, 0}));
    // Just under the haze's top edge the road is nearly black.
    const std::vector<int> haze = pixel(32, 28);
    EXPECT_LT(haze[0], 30);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // The red car covers the bottom middle.
    call("car_texture", {{"p2", "car_left"}});
    clearWindow();
    frame(1040);
    EXPECT_EQ(pixel(32, 2), (std::vector<int>{255, 0, 0}));
}

// One sun, over the middle of the road where it meets the horizon: in the middle of the view on a
// straight road, to the side the road bends to in a curve; in front of the backdrop's sky, behind
// its hills. The backdrop itself is drawn opaque, its sky too.
struct SunCase {
    const char* name;
    float turn;
};

class OutrunSun : public OutrunGLTest, public ::testing::WithParamInterface<SunCase> {};

TEST_P(OutrunSun, StandsWhereTheRoadLeadsBehindTheHills) {
    params.set("outrunbg", "hills");
    params.set("sun", "red");
    setMap(uniformMap(200, 100, 50));
    initQuietly();
    effect.road->turn = GetParam().turn;
    clearWindow();
    effect.lastDrawTime = 1000;
    frame(1020);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The road's last row ends 240 rows of 0.07 beyond z = -1; the frustum is 1 wide at depth 1.
    const float z = -1.0f - 240.0f * 0.07f;
    const float x = 2.0f * GetParam().turn * (std::cos(z * 0.07f) - 1.0f) / -z;
    const int column = static_cast<int>((x + 1.0f) * 32.0f);
    // The sun's middle is 0.49 above the backdrop's bottom edge (y = -0.5), 0.24 to each side.
    EXPECT_EQ(pixel(column, 44), (std::vector<int>{255, 0, 0})) << "the sun over the sky";
    EXPECT_EQ(pixel(column, 36), (std::vector<int>{0, 255, 0})) << "the hills in front of it";
    for (int side : {column - 12, column + 12})
        EXPECT_EQ(pixel(side, 44), (std::vector<int>{0, 0, 255})) << "the sky beside it, column " << side;
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
}

INSTANTIATE_TEST_SUITE_P(Table, OutrunSun,
                         ::testing::Values(SunCase{"StraightRoad", 0.0f}, SunCase{"LeftCurve", 4.0f},
                                           SunCase{"RightCurve", -3.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Missing resources: one line each when they are looked up, then frames draw the rest quietly.
struct MissingCase {
    const char* name;
    std::function<void(ParameterGroup&, DataBinaryPool&)> breakIt;
    const char* log;
    bool roadDrawn;
};

class OutrunMissingTest : public OutrunGLTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(OutrunMissingTest, IsReportedOnceAndLeavesOnlyThatPartOut) {
    const MissingCase& c = GetParam();
    setMap(uniformMap(200, 100, 50));
    c.breakIt(params, binaries);
    CoutCapture log;
    effect.init();
    effect.lastDrawTime = 1000;
    for (uint32_t t : {1020u, 1040u, 1060u}) {
        clearWindow();
        frame(t);
    }
    // The effect's own lines, without the buffer creation log.
    std::istringstream lines(log.text());
    std::string line, own;
    while (std::getline(lines, line))
        if (line.rfind("OutrunEffect", 0) == 0)
            own += line + "\n";
    EXPECT_EQ(own, c.log);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel(32, 0)[0] > 150, c.roadDrawn);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, OutrunMissingTest,
    ::testing::Values(
        MissingCase{"ColourMapNotInThePool",
                    [](ParameterGroup& p, DataBinaryPool&) { p.set("roadmap", "lost"); },
                    "OutrunEffect 'road' : colour map 'lost' not found, the road is not drawn\n", false},
        MissingCase{
            "ColourMapTooShort",
            [](ParameterGroup&, DataBinaryPool& b) {
                b.addBinary("map", std::make_unique<Binary>(std::vector<uint8_t>(3599, 200)));
            },
            "OutrunEffect 'road' : colour map 'map' holds 3599 bytes, 3600 needed, the road is not drawn\n",
            false},
        MissingCase{"TreeTexture", [](ParameterGroup& p, DataBinaryPool&) { p.set("treetex", "nopalm"); },
                    "OutrunEffect 'road' : tree texture 'nopalm' not found, it is not drawn\n", true},
        MissingCase{"BackdropAndCar",
                    [](ParameterGroup& p, DataBinaryPool&) {
                        p.set("outrunbg", "nosky");
                        p.set("car_straight", "nocar");
                    },
                    "OutrunEffect 'road' : backdrop texture 'nosky' not found, it is not drawn\n"
                    "OutrunEffect 'road' : car texture 'nocar' not found, it is not drawn\n",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutrunGLTest, BeforeInitNothingIsDrawnAndARampKeepsOnlyItsTimes) {
    OutrunEffect fresh;
    CoutCapture log;
    clearWindow();
    fresh.draw(1000);
    ParameterGroup group;
    group.set("p1", "00:01:000");
    group.set("p2", "00:02:000");
    fresh.callMethod("softTurn", &group);
    EXPECT_EQ(fresh.road, nullptr);
    EXPECT_EQ(fresh.turnEnd.totalMilliseconds, 2000);
    EXPECT_EQ(pixel(32, 32), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(log.text(), "");
}

} // namespace

// The road is drawn as a few strips of rows from a texture of the colour map. On a straight,
// flat road a strip is exactly the plane of its rows, so every pixel must show the tile the
// quads would show there. Stripes of ten tiles, shifted per map row, put tile edges anywhere,
// the verges included. The window is small, so the views are enlarged until the rows are
// several pixels high; a row edge that falls right on a pixel centre may still flip one line.
std::vector<uint8_t> stripesMap() {
    std::vector<uint8_t> stripes;
    for (int row = 0; row < 12; ++row)
        for (int tile = 0; tile < 100; ++tile) {
            const int stripe = (tile + row * 3) / 10;
            stripes.insert(stripes.end(),
                           {static_cast<uint8_t>(stripe * 25), static_cast<uint8_t>(255 - row * 20),
                            static_cast<uint8_t>(stripe % 2 ? 200 : 40)});
        }
    return stripes;
}

TEST_F(OutrunGLTest, StripsShowTheTilesEveryQuadWould) {
    setMap(stripesMap());
    initQuietly();
    RoadTilemap& road = *effect.road;
    const std::vector<uint8_t> map = mapBytes();

    // The strips follow each other without a gap, from the first row to the last, and grow with
    // distance.
    road.deform(720);
    const size_t corners = road.strips.size() / 5;
    ASSERT_GE(corners, 4u);
    EXPECT_LT(corners / 4, 60u);
    EXPECT_EQ(road.strips[1], 0.0f);
    EXPECT_FLOAT_EQ(road.strips[(corners - 1) * 5 + 1],
                    static_cast<float>(road.generatedRows) / static_cast<float>(road.rowsPerRepeat));
    for (size_t q = 1; q < corners / 4; ++q)
        EXPECT_EQ(road.strips[(4 * q) * 5 + 1], road.strips[(4 * q - 1) * 5 + 1]) << "strip " << q;
    EXPECT_LT(road.stripRows(0, 720), road.stripRows(200, 720));
    // Taller views take shorter strips.
    EXPECT_GT(road.stripRows(200, 360), road.stripRows(200, 1080));

    struct View {
        const char* name;
        double bottom, top, halfWidth;
        float turn, hill;
    };
    const View views[] = {
        {"the nearest rows", -0.5625, -0.3, 0.5, 0.0f, 0.0f},
        {"rows further out", -0.2, -0.12, 0.15, 0.0f, 0.0f},
        {"the nearest rows, gentle bend", -0.5625, -0.3, 0.5, 0.8f, 0.6f},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        road.turn = view.turn;
        road.hill = view.hill;
        road.scroll = 0.37f;
        road.deform(720);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-view.halfWidth, view.halfWidth, view.bottom, view.top, 1.0, 800.0);
        glMatrixMode(GL_MODELVIEW);

        const std::vector<uint8_t> every = roadPicture(road, [&] { drawTileQuads(road, map); });
        const std::vector<uint8_t> drawn = roadPicture(road, [&] { road.draw(); });
        std::set<uint32_t> colours;
        int lit = 0, differing = 0;
        for (size_t i = 0; i < every.size(); i += 4) {
            colours.insert(static_cast<uint32_t>(every[i] << 16 | every[i + 1] << 8 | every[i + 2]));
            lit += every[i + 1] != 0;
            differing += !std::equal(&every[i], &every[i] + 3, &drawn[i]);
        }
        EXPECT_GE(colours.size(), 20u); // stripes of many rows and tiles
        EXPECT_GT(lit, windowWidth * windowHeight / 4);
        // A pixel centre right on a tile edge may fall either way.
        EXPECT_LE(differing, windowWidth + windowWidth * windowHeight / 200);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// On a bent road a strip takes the bend between its first and last row as straight. Every row
// edge inside a strip must stay within a third of a pixel (a view of H lines: H / 1.125 pixels per
// unit at distance 1) of where the bent quads put it, in the show's sharpest curve and steepest
// hill, whatever the height of the view.
TEST_F(OutrunGLTest, StripsFollowTheBendWithinAThirdOfAPixel) {
    initQuietly();
    RoadTilemap& road = *effect.road;
    road.turn = 4.0f;
    road.hill = -1.5f;
    road.scroll = 0.37f;
    // The bend of a row's near edge, as the tile quads take it.
    auto shift = [&](int row, int axis) {
        const float bend = road.bend(road.rowEdges[static_cast<size_t>(row)] + road.scroll);
        return axis == 0 ? 2.0f * road.turn * bend : 2.7f * road.hill * bend;
    };
    auto edgeZ = [&](int row) { return road.rowEdges[static_cast<size_t>(row)]; };

    for (const int lines : {360, 720, 1080, 2160}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        road.deform(lines);
        const float pixelsPerUnit = static_cast<float>(lines) / 1.125f;
        float worst = 0.0f;
        int row = 0;
        for (size_t strip = 0; strip < road.strips.size() / 20; ++strip) {
            const float* c = &road.strips[strip * 20];
            const int rows = road.stripRows(row, lines);
            const int last = std::min(row + rows, road.generatedRows);
            ASSERT_FLOAT_EQ(c[4], edgeZ(row));
            for (int axis = 0; axis < 2; ++axis) {
                // Corners 0 and 1 (near edge) and 3 (far edge) of the strip, u v x y z each; the
                // verges are symmetric, so the shift is the middle of the near edge.
                const float nearShift = axis == 0 ? (c[2] + c[7]) / 2.0f : c[3];
                const float farShift = axis == 0 ? (c[17] + c[12]) / 2.0f : c[18];
                EXPECT_NEAR(nearShift, shift(row, axis), 1e-4f) << "strip " << strip;
                const float z0 = c[4], z1 = c[19];
                for (int k = row + 1; k < last; ++k) {
                    const float t = (edgeZ(k) - z0) / (z1 - z0);
                    const float chord = nearShift + t * (farShift - nearShift);
                    const float distance = std::max(1.0f, -(edgeZ(k) + road.scroll));
                    worst = std::max(worst, std::fabs(chord - shift(k, axis)) / distance * pixelsPerUnit);
                }
            }
            row = last;
        }
        EXPECT_EQ(row, road.generatedRows);
        EXPECT_GT(worst, 0.0f); // the bend is there to follow
        EXPECT_LT(worst, 0.34f);
    }
}
