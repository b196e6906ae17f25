#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "assets/DataFBOPool.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/GLBuffer.h"
#include "assets/ObjectWriter.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "base/TextUtils.h"
#include "effects/DiscoBallEffect.h"
#include "support/GpuTestSupport.h"

namespace {

using Vec = std::array<float, 3>;

// A facet object without GL buffers: one child per direction, each mesh with its own colour.
std::unique_ptr<Object3D> facetObject(const std::vector<Vec>& directions) {
    auto object = std::make_unique<Object3D>();
    object->root = std::make_unique<SceneNode>();
    for (size_t i = 0; i < directions.size(); ++i) {
        auto node = std::make_unique<SceneNode>();
        node->mesh = std::make_unique<Mesh>();
        node->mesh->name = "facet" + std::to_string(i);
        node->mesh->vectors[0] = directions[i];
        node->mesh->material = std::make_unique<MeshMaterial>();
        object->root->children.push_back(std::move(node));
    }
    return object;
}

constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The facet exactly on the glint threshold: a unit vector whose z is 0.985.
Vec onThreshold() {
    return {std::sqrt(1.0f - 0.985f * 0.985f), 0.0f, 0.985f};
}

const float strongest = std::sin(0.015f) / 0.015f * 0.8f;

class DiscoBallTest : public ::testing::Test {
protected:
    void TearDown() override { CurrentPools::reset(); }

    // The effect with the facets given, collected as init collects them.
    void useFacets(const std::vector<Vec>& directions) {
        facetsObject = facetObject(directions);
        effect.facetObject = facetsObject.get();
        effect.collectFacets();
    }
    // The directions' original positions in the current facet order.
    std::vector<int> order() const {
        std::vector<int> result;
        for (Mesh* mesh : effect.facets)
            result.push_back(toInt(mesh->name.substr(5)));
        return result;
    }

    std::unique_ptr<Object3D> facetsObject;
    DiscoBallEffect effect;
};

TEST_F(DiscoBallTest, FacetsAreCollectedOnceWithTheSameColoursOnEveryRun) {
    useFacets({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(effect.facetCount, 3);
    ASSERT_EQ(effect.facetColors.size(), 3u);
    std::srand(123456);
    std::vector<float> expected;
    for (int i = 0; i < 9; ++i)
        expected.push_back(static_cast<float>(randomUpTo32767()) / 32767.0f);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The mesh draws with the colour the effect passes.
        EXPECT_EQ(effect.facets[i]->material, nullptr);
        const MeshMaterial& colour = effect.facetColors[i];
        EXPECT_EQ(colour.ambient, (Rgb{expected[3 * i], expected[3 * i + 1], expected[3 * i + 2]}));
        EXPECT_EQ(colour.diffuse, (Rgb{0.5f, 0.5f, 0.5f}));
        EXPECT_EQ(colour.emission, (Rgb{0.0f, 0.0f, 0.0f}));
    }

    // A second instance on a disturbed generator gets the same colours.
    std::srand(7);
    DiscoBallEffect other;
    std::unique_ptr<Object3D> again = facetObject({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    other.facetObject = again.get();
    other.collectFacets();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(other.facetColors[i].ambient, effect.facetColors[i].ambient);
}

TEST_F(DiscoBallTest, FacetsSortFarthestFirstAndKeepTheirColours) {
    // z of 0.5, -0.2, 0.9, -0.2, 0.1; of the two equal ones the first found goes first.
    useFacets(
        {{0, 0.866f, 0.5f}, {0, 0.98f, -0.2f}, {0, 0.436f, 0.9f}, {0.98f, 0, -0.2f}, {0, 0.995f, 0.1f}});
    std::vector<Rgb> colours;
    for (const MeshMaterial& colour : effect.facetColors)
        colours.push_back(colour.ambient);
    effect.analyseFacets(identity);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 0, 2}));
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(effect.facetColors[i].ambient, colours[static_cast<size_t>(order()[i])]);
        EXPECT_NEAR(effect.facetDirections[i][2], effect.facets[i]->vectors[0][2], 1e-3f);
    }
    for (size_t i = 1; i < 5; ++i)
        EXPECT_LE(effect.facetDirections[i - 1][2], effect.facetDirections[i][2]);

    // reset stops the turning and the flash; the order stays.
    effect.spin = 30.0f;
    effect.roomSpin = 6.0f;
    effect.glint = 0.5f;
    effect.reset();
    EXPECT_EQ(effect.spin, 0.0f);
    EXPECT_EQ(effect.roomSpin, 0.0f);
    EXPECT_EQ(effect.glint, 0.0f);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 0, 2}));
}

struct GlintCase {
    const char* label;
    std::vector<Vec> directions;
    std::array<float, 16> modelview;
    float glint;
    Vec glintDirection; // of the facet that glints most, after sorting (unused without a glint)
};

class DiscoBallGlint : public DiscoBallTest, public ::testing::WithParamInterface<GlintCase> {};

TEST_P(DiscoBallGlint, FollowsTheFacetThatFacesTheViewerMost) {
    const GlintCase& c = GetParam();
    useFacets(c.directions);
    effect.glint = 0.3f; // last frame's flash does not carry over
    effect.analyseFacets(c.modelview.data());
    EXPECT_NEAR(effect.glint, c.glint, 1e-6f);
    for (const Vec& direction : effect.facetDirections)
        for (float component : direction)
            EXPECT_FALSE(std::isnan(component));
    if (c.glint > 0.0f) {
        const Vec& found = effect.facetDirections[static_cast<size_t>(effect.glintFacet)];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(found[k], c.glintDirection[k], 1e-5f);
    }
}

// Rotation by -90 degrees about y (column-major), moved far away: the move does not count.
constexpr std::array<float, 16> turnedAndMoved = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, -3, -16, 1};
constexpr std::array<float, 16> unit = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Scaled by 50: directions are normalised after the rotation.
constexpr std::array<float, 16> scaled = {50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 50, 0, 0, 0, 0, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoBallGlint,
    ::testing::Values(
        GlintCase{"NoFacetFacesTheViewer", {{0, 0.6f, 0.8f}, {1, 0, 0}, {0, 0, -1}}, unit, 0.0f, {}},
        GlintCase{"ExactlyOnTheThresholdDoesNotGlint", {onThreshold()}, unit, 0.0f, {}},
        GlintCase{"StraightAtTheViewer", {{0, 1, 0}, {0, 0, 1}}, unit, strongest, {0, 0, 1}},
        GlintCase{"LongVectorsAreNormalised", {{0, 0, 7}}, scaled, strongest, {0, 0, 1}},
        GlintCase{"TheCloserOfTwoWins", {{0, 0, 1}, {0.1f, 0, 0.995f}}, unit, strongest, {0, 0, 1}},
        GlintCase{"TurnedTowardsTheViewerByTheModelview",
                  {{1, 0, 0}, {0, 0, 1}},
                  turnedAndMoved,
                  strongest,
                  {0, 0, 1}},
        GlintCase{"ZeroVectorNeverGlints", {{0, 0, 0}, {0, 1, 0}}, unit, 0.0f, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DiscoBallTest, ThresholdFacetIsReallyOnTheThreshold) {
    const Vec v = onThreshold();
    ASSERT_EQ(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0f);
    EXPECT_NEAR(strongest, 0.79997f, 1e-5f);
}

struct TurnCase {
    const char* label;
    uint32_t lastDrawTime;
    uint32_t time;
    float spin;
    float roomSpin;
};

class DiscoBallTurning : public DiscoBallTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(DiscoBallTurning, FollowsTheTimeSinceTheLastDraw) {
    const TurnCase& c = GetParam();
    effect.lastDrawTime = c.lastDrawTime;
    effect.advance(c.time);
    EXPECT_FLOAT_EQ(effect.spin, c.spin);
    EXPECT_FLOAT_EQ(effect.roomSpin, c.roomSpin);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscoBallTurning,
                         ::testing::Values(TurnCase{"OneFrame", 1000, 1016, 1.6f, 0.32f},
                                           TurnCase{"OneSecondExactly", 1000, 2000, 100.0f, 20.0f},
                                           TurnCase{"LongerPauseCountsAsOneFrame", 1000, 2001, 1.6f, 0.32f},
                                           TurnCase{"FirstDrawLateInTheShow", 0, 45000, 1.6f, 0.32f},
                                           TurnCase{"TimeGoingBackCountsAsOneFrame", 5000, 4990, 1.6f, 0.32f},
                                           TurnCase{"SameTime", 300, 300, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

std::string shaderSource(const std::string& name) {
    return bytesToString(readAll(std::string(SHOWCORE_SOURCE_DIR) + "/resources/shaders/" + name));
}

// The demo's ball shader and small generated objects and textures in the pools; the effect draws
// into a 64 x 64 window under a wide frustum.
class DiscoBallGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        auto shader = std::make_unique<Shader>();
        ASSERT_TRUE(shader->compileVertexShader(shaderSource("discoball_shader.vert"))) << shader->log;
        ASSERT_TRUE(shader->compileFragmentShader(shaderSource("discoball_shader.frag"))) << shader->log;
        ASSERT_TRUE(shader->link()) << shader->log;
        shaders.addShader("ball", std::move(shader));

        writeImage(dir, "white.png", 2, 2, 4, std::vector<uint8_t>(16, 255));
        textures.addTexture("light", loadTexture(dir.file("white.png"), GL_TEXTURE_2D, false));
        textures.addTexture("vrllogo", loadTexture(dir.file("white.png"), GL_TEXTURE_2D, false));

        ASSERT_TRUE(writeObjectFile(dir.file("ball.obj"), {boxMesh("body", {0, 0, 0}, {1, 1, 1})}));
        // One facet looks straight at the viewer while the ball has not turned yet.
        MeshRecord front = boxMesh("front", {0, 0, 1.1f}, {0.2f, 0.2f, 0.05f});
        front.vectors[0] = {0, 0, 1};
        MeshRecord side = boxMesh("side", {1.1f, 0, 0}, {0.05f, 0.2f, 0.2f});
        side.vectors[0] = {1, 0, 0};
        // The file lists the nearer facet first: drawing must put it last.
        ASSERT_TRUE(writeObjectFile(dir.file("facets.obj"), {front, side}));
        ASSERT_TRUE(writeObjectFile(dir.file("cube.obj"), {boxMesh("Cube", {0, 0, 0}, {1, 1, 1})}));
        for (const char* name : {"ball", "facets", "cube"}) {
            ObjectLoader loader(dir.file(std::string(name) + ".obj"));
            std::unique_ptr<Object3D> object = loader.load();
            ASSERT_NE(object, nullptr) << loader.message;
            objects.addObject(name, std::move(object));
        }
        fbos.addFBO("offscreen", std::make_unique<FrameBufferObject>(32, 32, false, false));

        CurrentPools::shaders = &shaders;
        CurrentPools::textures = &textures;
        CurrentPools::objects = &objects;
        CurrentPools::fbos = &fbos;

        params.setName("disco");
        params.set("discoballA", "ball");
        params.set("discoballB", "facets");
        params.set("lighttex", "light");
        params.set("discoball_shader", "ball");
        effect.params = &params;

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 200);
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }

    static std::array<int, 3> pixel(int x, int y) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(x, y, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    TempDir dir{"disco"};
    DataShaderPool shaders;
    DataTexturePool textures;
    DataObjectPool objects;
    DataFBOPool fbos;
    ParameterGroup params;
    DiscoBallEffect effect;
};

TEST_F(DiscoBallGLTest, FacetFacingTheViewerFlashesTheScreenInItsColour) {
    CoutCapture log;
    effect.init();
    EXPECT_EQ(log.text(), ""); // every uniform exists and every resource was found
    ASSERT_EQ(effect.facetCount, 2);

    // Without the room the corners show only the flash over the black clear colour.
    effect.roomObject = nullptr;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The first draw late in the show turns the ball by one frame only.
    effect.draw(5000);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_NEAR(effect.glint, strongest, 1e-4f);
    const Rgb colour = effect.facetColors[static_cast<size_t>(effect.glintFacet)].ambient;
    const std::array<int, 3> corner = pixel(2, 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(corner[static_cast<size_t>(k)], colour[static_cast<size_t>(k)] * effect.glint * 255.0f,
                    2.0f);
    // The front facet is drawn last, over the farther one.
    EXPECT_EQ(effect.facets.back()->name, "front");
    // The state the frame leaves behind.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FLOAT_EQ(effect.spin, 1.6f);
}

TEST_F(DiscoBallGLTest, RoomAndBallShowWithoutAGlint) {
    effect.init();
    // Shown turned by 45 degrees (a frame at 60 frames/s behind its spin after the frame's step of
    // 0 ms): both facets look 45 degrees away from the viewer.
    effect.spin = 45.0f + DiscoBallEffect::spinPerMs * Effect::referenceFrame;
    effect.lastDrawTime = 1000;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effect.draw(1000);
    EXPECT_EQ(effect.glint, 0.0f);
    // The white room at half grey fills the corners.
    const std::array<int, 3> corner = pixel(2, 2);
    for (int channel : corner)
        EXPECT_NEAR(channel, 128, 2);
    // Depth testing stays on without a flash.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(DiscoBallGLTest, MissingResourcesAreReportedOnceAndTheirPartsNotDrawn) {
    params.set("discoballA", "nothing");
    params.set("lighttex", "dark");
    params.set("discoball_shader", "none");
    CurrentPools::objects = nullptr;
    CurrentPools::shaders = nullptr;
    CoutCapture log;
    effect.init();
    EXPECT_EQ(log.text(),
              "DiscoBallEffect 'disco' : object 'nothing' not found, the ball's body is not drawn\n"
              "DiscoBallEffect 'disco' : object 'facets' not found, the mirror facets are not drawn\n"
              "DiscoBallEffect 'disco' : texture 'dark' not found, the mirror facets are not drawn\n"
              "DiscoBallEffect 'disco' : object 'cube' not found, the room is not drawn\n"
              "DiscoBallEffect 'disco' : shader 'none' not found, the ball's body is not drawn\n");
    EXPECT_EQ(effect.facetCount, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    effect.draw(0);
    effect.draw(16);
    const std::string text = log.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    EXPECT_EQ(pixel(32, 32), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
