/*
 * Checks the path of geometry from a mesh in memory into GL buffers and on to pixels, together
 * with the particle buffers and the random source that fills them. The mesh and random tests need
 * no GL; the others share a fixture that opens a small window for each test. Results are observed
 * from outside, through captured standard output, queried GL state, buffer contents and single
 * pixels. Dynamic buffers made without a mesh follow a fixed order: map, write, unmap, then draw
 * or read back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assets/GLBuffer.h"
#include "assets/ParticleBuffers.h"
#include "assets/PolygonMesh.h"
#include "assets/Random.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "assets/VBO.h"
#include "assets/VBODynamic.h"
#include "support/GLWindow.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// The arguments are corners per polygon, vertices and polygons. Nine vertices give 27 position
// floats and 18 texture coordinates, and four polygons give 12 face normal floats and 16 indices.
TEST(PolygonMesh, StartsZeroedWithItsSizes) {
    PolygonMesh mesh(4, 9, 4);
    EXPECT_EQ(mesh.positions, std::vector<float>(27, 0.0f));
    EXPECT_EQ(mesh.normals.size(), 27u);
    EXPECT_EQ(mesh.faceNormals.size(), 12u);
    EXPECT_EQ(mesh.texCoords.size(), 18u);
    EXPECT_EQ(mesh.indices.size(), 16u);
    EXPECT_EQ(mesh.vertexPolygons.size(), 9u);
}

TEST(PolygonMesh, SetQuadRecordsCornersAndNeighbours) {
    // A 3 x 3 grid of vertices: four quads around the centre vertex 4.
    PolygonMesh mesh(4, 9, 4);
    // Each call adds its polygon number to the list of all four corner vertices, so the lists grow
    // in call order. The centre vertex 4 is a corner of every quad and collects 0, 1, 2, 3, while
    // vertex 8 belongs only to the last.
    mesh.setQuad(0, 0, 1, 4, 3);
    mesh.setQuad(1, 1, 2, 5, 4);
    mesh.setQuad(2, 3, 4, 7, 6);
    mesh.setQuad(3, 4, 5, 8, 7);
    EXPECT_EQ(mesh.vertexPolygons[4], (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(mesh.vertexPolygons[1], (std::vector<int>{0, 1}));
    EXPECT_EQ(mesh.vertexPolygons[8], (std::vector<int>{3}));
    EXPECT_EQ(mesh.polygonCorners[2], (std::array<int, 4>{3, 4, 7, 6}));
    // Polygon n owns the indices from n * 4 on, so polygon 1 fills places 4..7.
    EXPECT_EQ(std::vector<uint32_t>(mesh.indices.begin() + 4, mesh.indices.begin() + 8),
              (std::vector<uint32_t>{1, 2, 5, 4}));
}

// The refused calls are a polygon number at the count, a negative one, a corner number at the
// vertex count, and a mesh without polygons. In the third call the first three corners are valid,
// so the lists stay empty only if everything is checked before anything is written.
TEST(PolygonMesh, SetQuadOutsideTheMeshChangesNothing) {
    PolygonMesh mesh(4, 4, 1);
    PolygonMesh points(0, 4, 0);
    CaptureStdout();
    mesh.setQuad(1, 0, 1, 2, 3);
    mesh.setQuad(-1, 0, 1, 2, 3);
    mesh.setQuad(0, 0, 1, 2, 4);
    points.setQuad(0, 0, 1, 2, 3);
    EXPECT_EQ(GetCapturedStdout(), "PolygonMesh::setQuad(1) overflow!\nPolygonMesh::setQuad(-1) overflow!\n"
                                   "PolygonMesh::setQuad(0) overflow!\nPolygonMesh::setQuad(0) overflow!\n");
    EXPECT_EQ(mesh.indices, std::vector<uint32_t>(4, 0u));
    for (const auto& list : mesh.vertexPolygons)
        EXPECT_TRUE(list.empty());
}

TEST(Random, StaysWithin15Bits) {
    // A fixed seed makes the 10000 draws the same in each run, so a failure can be repeated.
    std::srand(99);
    for (int i = 0; i < 10000; ++i) {
        const int r = randomUpTo32767();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

// Opens a context for each test and skips where there is no display. The helpers are static
// because they act on the current context alone.
class VBOGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!window.open(64, 64))
            GTEST_SKIP() << "no display for a GL context";
        // Takes away an error that opening the window may have left, since many tests end by
        // asserting that GL has none.
        glGetError();
    }

    // Whether the pixel is lit in a frame cleared to black.
    static bool lit(int x, int y) {
        uint8_t pixel[4];
        GLTestWindow::readPixel(x, y, pixel);
        return pixel[0] > 128 || pixel[1] > 128 || pixel[2] > 128;
    }

    // Resets what could hide or tint a shape. With both matrices at identity, vertex coordinates
    // are clip coordinates, and in the 64 pixel window x maps to (x + 1) * 32. Depth testing and
    // culling are off, so neither the order nor the winding of the vertices matters.
    static void clearFrame() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
    }

    // As a member it outlives the locals of each test body, so the context still exists when their
    // destructors delete GL buffers.
    GLTestWindow window;
};

TEST_F(VBOGLTest, EmptyStorageConstructorLogsEachBufferInOrder) {
    CaptureStdout();
    // The arguments are floats per colour, corners per polygon, vertices and polygons. The logged
    // sizes follow from four byte elements: 2048 * 3 * 4 = 24576, 2048 * 4 * 4 = 32768 and 1280 *
    // 4 * 4 = 20480.
    VBODynamic buffer(4, 4, 2048, 1280);
    EXPECT_EQ(GetCapturedStdout(), "VBODynamic : Created buffer (2048 vertices) in 24576 bytes\n"
                                   "VBODynamic : Created buffer (2048 colors) in 32768 bytes\n"
                                   "VBODynamic : Created buffer (4 sided 1280 polygons) in 20480 bytes\n");
    EXPECT_NE(buffer.vertexBuffer, 0u);
    EXPECT_NE(buffer.colorBuffer, 0u);
    EXPECT_NE(buffer.indexBuffer, 0u);
    EXPECT_EQ(buffer.normalBuffer, 0u);
    EXPECT_EQ(buffer.texCoordBuffer, 0u);
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, buffer.colorBuffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 32768);
}

TEST_F(VBOGLTest, WithoutColoursThereIsNoColourBufferOrArray) {
    CaptureStdout();
    VBODynamic buffer(0, 0, 112, 0);
    const std::string log = GetCapturedStdout();
    EXPECT_EQ(log, "VBODynamic : Created buffer (112 vertices) in 1344 bytes\n");
    EXPECT_EQ(buffer.colorBuffer, 0u);
    EXPECT_EQ(buffer.indexBuffer, 0u);
    ASSERT_TRUE(buffer.map(VBODynamic::Vertices, GL_WRITE_ONLY));
    for (int i = 0; i < 112; ++i)
        buffer.setVertex(i, 0, 0, 0);
    buffer.unmap(VBODynamic::Vertices);
    // Turned off beforehand, so that the check after the draw sees only what drawArrays leaves
    // behind.
    glDisableClientState(GL_COLOR_ARRAY);
    buffer.drawArrays(0, GL_POINTS);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    // No colour buffer to map or write.
    EXPECT_FALSE(buffer.map(VBODynamic::Colors, GL_WRITE_ONLY));
    CaptureStdout();
    buffer.setColor(0, 1, 1, 1);
    EXPECT_EQ(GetCapturedStdout(), "VBODynamic::setColor(0) overflow!\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VBOGLTest, SettersWriteThroughTheMappingAndRefuseTheEnd) {
    VBODynamic buffer(3, 4, 4, 1);
    ASSERT_TRUE(buffer.map(VBODynamic::Vertices, GL_WRITE_ONLY));
    CaptureStdout();
    // Index 3 is the last of four vertices and must be written without a message; 4 and -1 lie
    // just outside on either side.
    buffer.setVertex(3, 7.0f, 8.0f, 9.0f);
    buffer.setVertex(4, 1.0f, 1.0f, 1.0f);
    buffer.setVertex(-1, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(GetCapturedStdout(),
              "VBODynamic::setVertex(4) overflow!\nVBODynamic::setVertex(-1) overflow!\n");
    buffer.unmap(VBODynamic::Vertices);
    EXPECT_EQ(buffer.vertices, nullptr); // the mapping is gone

    ASSERT_TRUE(buffer.map(VBODynamic::Colors, GL_WRITE_ONLY));
    buffer.setColor(3, 0.25f, 0.5f, 0.75f);
    CaptureStdout();
    buffer.setColor(4, 0, 0, 0);
    EXPECT_EQ(GetCapturedStdout(), "VBODynamic::setColor(4) overflow!\n");
    buffer.unmap(VBODynamic::Colors);

    ASSERT_TRUE(buffer.map(VBODynamic::Indices, GL_WRITE_ONLY));
    buffer.setPolygon(0, 3, 2, 1, 0);
    CaptureStdout();
    buffer.setPolygon(1, 0, 0, 0, 0);
    EXPECT_EQ(GetCapturedStdout(), "VBODynamic::setPolygon(1) overflow!\n");
    buffer.unmap(VBODynamic::Indices);

    // Read back from GL, not through the setter's pointer, and only after the unmapping, because
    // GL refuses to read a buffer that is still mapped. Byte 36 is where vertex 3 begins: 3
    // vertices * 3 floats * 4 bytes. The colours have three floats each here, so the same offset
    // serves them.
    float vertex[3] = {};
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vertexBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 36, 12, vertex);
    EXPECT_EQ(vertex[0], 7.0f);
    EXPECT_EQ(vertex[2], 9.0f);
    float colour[3] = {};
    glBindBuffer(GL_ARRAY_BUFFER, buffer.colorBuffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 36, 12, colour);
    EXPECT_EQ(colour[1], 0.5f);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    uint32_t polygon[4] = {};
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer.indexBuffer);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 16, polygon);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(polygon[0], 3u);
    EXPECT_EQ(polygon[3], 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Index 0 is within the vertex count, yet the setter refuses it because nothing is mapped. The
// message is the same one as for a bad index, so "overflow" in the log can also mean a forgotten
// map().
TEST_F(VBOGLTest, UnmappedSettersReportInsteadOfWriting) {
    VBODynamic buffer(3, 0, 4, 0);
    CaptureStdout();
    buffer.setVertex(0, 1, 2, 3);
    buffer.setPolygon(0, 0, 1, 2, 3);
    EXPECT_EQ(GetCapturedStdout(),
              "VBODynamic::setVertex(0) overflow!\nVBODynamic::setPolygon(0) overflow!\n");
}

// The count is in vertices: 4 draws only the first quad and 0 stands for all 8. Pixel column 16
// lies in the left half and 48 in the right, so the two probes tell which quads were drawn.
TEST_F(VBOGLTest, DrawArraysWithZeroDrawsEveryVertex) {
    // Two quads: the left half of the view, then the right half.
    VBODynamic buffer(3, 0, 8, 0);
    ASSERT_TRUE(buffer.map(VBODynamic::Vertices, GL_WRITE_ONLY));
    const float quads[8][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}, {0, -1}, {1, -1}, {1, 1}, {0, 1}};
    for (int i = 0; i < 8; ++i)
        buffer.setVertex(i, quads[i][0], quads[i][1], 0.0f);
    buffer.unmap(VBODynamic::Vertices);
    ASSERT_TRUE(buffer.map(VBODynamic::Colors, GL_WRITE_ONLY));
    for (int i = 0; i < 8; ++i)
        buffer.setColor(i, 0.0f, 1.0f, 0.0f);
    buffer.unmap(VBODynamic::Colors);

    clearFrame();
    buffer.drawArrays(4, GL_QUADS);
    EXPECT_TRUE(lit(16, 32));
    EXPECT_FALSE(lit(48, 32));

    clearFrame();
    buffer.drawArrays(0, GL_QUADS);
    EXPECT_TRUE(lit(16, 32));
    EXPECT_TRUE(lit(48, 32));
    uint8_t pixel[4];
    GLTestWindow::readPixel(48, 32, pixel);
    // clearFrame() sets the current colour to white, so a red of 0 shows that the green came from
    // the buffer.
    EXPECT_EQ(pixel[1], 255); // the colour array was used
    EXPECT_EQ(pixel[0], 0);

    // More than the buffer holds draws what it holds.
    clearFrame();
    // The count has to be cut to 8, as a larger one would make GL read beyond the end of the
    // buffers.
    buffer.drawArrays(1000000, GL_QUADS);
    EXPECT_TRUE(lit(48, 32));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VBOGLTest, MeshConstructorUploadsTheMeshAndDrawsQuads) {
    PolygonMesh mesh(4, 4, 1);
    const float corners[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            mesh.positions[i * 3 + k] = corners[i][k];
    mesh.setQuad(0, 0, 1, 2, 3);
    CaptureStdout();
    VBODynamic buffer(mesh);
    EXPECT_EQ(GetCapturedStdout(), "VBODynamic : Created buffer (4 vertices) in 48 bytes\n"
                                   "VBODynamic : Created buffer (4 sided 1 polygons) in 16 bytes\n"
                                   "VBODynamic : Created buffer (4 normals) in 48 bytes\n"
                                   "VBODynamic : Created buffer (4 texcoords) in 32 bytes\n");
    // The buffer keeps pointers into the mesh's own arrays, so the mesh must outlive any use of
    // the setters.
    EXPECT_EQ(buffer.vertices, mesh.positions.data());
    EXPECT_EQ(buffer.indices, mesh.indices.data());
    EXPECT_EQ(buffer.colorSize, 0);
    clearFrame();
    buffer.drawElements();
    // Probes near two opposite corners show that the indexed quad covers the view and not just one
    // triangle of it.
    EXPECT_TRUE(lit(5, 5));
    EXPECT_TRUE(lit(58, 58));
    // Setters of a mesh-made buffer write into the mesh.
    buffer.setVertex(3, 4.0f, 5.0f, 6.0f);
    // The z of vertex 3 is at 3 * 3 + 2 = 11. The write goes to memory only; nothing here checks
    // that the GL buffer follows.
    EXPECT_EQ(mesh.positions[11], 6.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A mesh without polygons gets no index buffer and no log line for one, while normals and
    // texture coordinates are still created.
    PolygonMesh points(0, 5, 0);
    CaptureStdout();
    VBODynamic line(points);
    EXPECT_EQ(GetCapturedStdout(), "VBODynamic : Created buffer (5 vertices) in 60 bytes\n"
                                   "VBODynamic : Created buffer (5 normals) in 60 bytes\n"
                                   "VBODynamic : Created buffer (5 texcoords) in 40 bytes\n");
    EXPECT_EQ(line.indexBuffer, 0u);
}

TEST_F(VBOGLTest, StaticBufferPlacesTexCoordsAfterThePosition) {
    // 3 position and 2 uv floats per vertex, no normals.
    const float data[15] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 0, 1, 0, 0.5f, 1};
    // The arguments are the floats per position, normal and texture coordinate, the vertex count
    // and the interleaved data. Without normals a vertex is (3 + 2) * 4 = 20 bytes, and the
    // texture coordinates start 12 bytes in, right after the position.
    VBO vbo(3, 0, 2, 3, data);
    const uint32_t indices[3] = {0, 1, 2};
    vbo.setIndices(indices, 1);
    EXPECT_EQ(vbo.stride, 20);
    glDisableClientState(GL_NORMAL_ARRAY);
    vbo.draw();
    void* offset = nullptr;
    GLint stride = 0;
    // The pointer state outlasts the draw, so it can be queried after the arrays are switched off.
    // With a buffer bound when it was set, the "pointer" is a byte offset into that buffer.
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &offset);
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_STRIDE, &stride);
    EXPECT_EQ(reinterpret_cast<intptr_t>(offset), 12);
    EXPECT_EQ(stride, 20);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, vbo.vertexBuffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 60);

    // With normals in between, they take offset 12 and the texture coordinates move to 24. Null
    // data reserves storage without filling it, which is enough for checking offsets. In this
    // scope the local name hides the fixture's lit().
    VBO lit(3, 3, 2, 3, nullptr);
    lit.setIndices(indices, 1);
    lit.draw();
    glGetPointerv(GL_NORMAL_ARRAY_POINTER, &offset);
    EXPECT_EQ(reinterpret_cast<intptr_t>(offset), 12);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &offset);
    EXPECT_EQ(reinterpret_cast<intptr_t>(offset), 24);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VBOGLTest, BuffersAreDeletedWithTheirOwners) {
    GLuint names[4];
    {
        VBO vbo(3, 0, 0, 1, nullptr);
        const uint32_t none[3] = {0, 0, 0};
        vbo.setIndices(none, 1);
        // The names are copied because the owners are gone when they are checked again. Two come
        // from each class, so both destructors are covered.
        names[0] = vbo.vertexBuffer;
        names[1] = vbo.indexBuffer;
        CaptureStdout();
        VBODynamic dynamic(3, 4, 4, 1);
        GetCapturedStdout();
        names[2] = dynamic.colorBuffer;
        names[3] = dynamic.indexBuffer;
        for (GLuint name : names)
            ASSERT_TRUE(glIsBuffer(name));
    }
    for (GLuint name : names)
        EXPECT_FALSE(glIsBuffer(name));
}

TEST_F(VBOGLTest, ParticleFillDrawsFromTheCGeneratorAndUploads) {
    // Records the first 1001 values of the sequence, then seeds again so that fill() meets the
    // same ones. Any other call to the generator between the second seeding and fill() would shift
    // every expectation below.
    std::srand(1);
    std::vector<int> expected;
    for (int i = 0; i < 1001; ++i)
        expected.push_back(randomUpTo32767());
    std::srand(1);

    ParticleBuffers particles;
    CaptureStdout();
    particles.fill();
    const std::string log = GetCapturedStdout();
    // Ten draws per particle: the generator has moved on by exactly 1000.
    EXPECT_EQ(randomUpTo32767(), expected[1000]);
    // A particle takes its ten draws in a fixed order: 0..2 position, 3..5 colour, 6..8 velocity
    // and 9 start time. Particle 99 therefore gets its start time from draw 99 * 10 + 9 = 999.
    // Positions fall within 0.005 of the centre, velocities within 0.1 and start times between 0
    // and 100.
    EXPECT_FLOAT_EQ(particles.positions[0], expected[0] / 32767.0f * 0.01f - 0.005f);
    EXPECT_FLOAT_EQ(particles.colors[0], expected[3] / 32767.0f);
    EXPECT_FLOAT_EQ(particles.velocities[2], (expected[8] / 32767.0f - 0.5f) / 5.0f);
    EXPECT_FLOAT_EQ(particles.startTimes[0], expected[9] / 32767.0f * 100.0f);
    EXPECT_FLOAT_EQ(particles.startTimes[99], expected[999] / 32767.0f * 100.0f);

    // Three floats for each of 100 particles make 1200 bytes, and the single start time makes 400.
    const std::string expectedLog =
        "Index = 100\nVertexBuffer: " + std::to_string(particles.vertexBuffer) +
        "\nBuffer size = 1200\nColorBuffer: " + std::to_string(particles.colorBuffer) +
        "\nBuffer size = 1200\nVelocityBuffer: " + std::to_string(particles.velocityBuffer) +
        "\nBuffer size = 1200\nStartBuffer: " + std::to_string(particles.startBuffer) +
        "\nBuffer size = 400\n";
    EXPECT_EQ(log, expectedLog);

    // A second upload reuses the buffers.
    const GLuint vertexBuffer = particles.vertexBuffer;
    // Turning this off drops the index and buffer name lines, but the size lines are still
    // printed.
    particles.verbose = false;
    CaptureStdout();
    particles.upload();
    EXPECT_EQ(GetCapturedStdout(),
              "Buffer size = 1200\nBuffer size = 1200\nBuffer size = 1200\nBuffer size = 400\n");
    EXPECT_EQ(particles.vertexBuffer, vertexBuffer);
}

TEST_F(VBOGLTest, ParticlesDrawAsSpritesAndLeaveTheStateClean) {
    // Each particle moves by Velocity * Time once its StartTime has come.
    Shader shader;
    ASSERT_TRUE(
        shader.compileVertexShader("uniform float Time; uniform float PointSize;\n"
                                   "attribute vec3 Velocity; attribute float StartTime;\n"
                                   "void main() {\n"
                                   "  vec4 p = gl_Vertex;\n"
                                   "  if (Time > StartTime) p.xyz += Velocity * (Time - StartTime);\n"
                                   "  gl_Position = p; gl_PointSize = PointSize; gl_FrontColor = gl_Color;\n"
                                   "}\n"))
        << shader.log;
    ASSERT_TRUE(
        shader.compileFragmentShader("uniform sampler2D particle;\n"
                                     "void main() { gl_FragColor = gl_Color + 0.0 * texture2D(particle, "
                                     "vec2(0.5)); }\n"))
        << shader.log;
    ASSERT_TRUE(shader.link()) << shader.log;
    // Its contents do not matter, since the fragment shader weighs the texel by zero, but draw()
    // needs a texture to draw at all.
    std::unique_ptr<Texture> texture = createRenderTexture(4, 4);

    ParticleBuffers particles;
    particles.verbose = false;
    // All particles get the same values, so they move as one spot that two probes can follow.
    for (int i = 0; i < ParticleBuffers::particleCount; ++i) {
        particles.colors[3 * i] = 1.0f; // red, at the centre, starting at time 100
        particles.startTimes[i] = 100.0f;
        particles.velocities[3 * i] = 0.01f;
    }
    CaptureStdout();
    particles.upload();
    GetCapturedStdout();
    // A sprite of 8 pixels reaches about 4 to each side, so at the start column 60 stays dark, and
    // after the move column 32 does.
    particles.pointSize = 8.0f;

    clearFrame();
    particles.draw(&shader, texture.get(), 0.0f);
    EXPECT_TRUE(lit(32, 32));
    EXPECT_FALSE(lit(60, 32));
    // At time 180 every particle has moved 0.8 to the right: x = 0.8 is pixel 57.
    clearFrame();
    particles.draw(&shader, texture.get(), 180.0f);
    EXPECT_FALSE(lit(32, 32));
    EXPECT_TRUE(lit(57, 32));

    // draw() turns on a shader, blending and point sprites for its own use. Left on, they would
    // change whatever is drawn next.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // GL gives -1 for an attribute the linked program does not have, so these show that both names
    // were found.
    EXPECT_NE(particles.velocityLocation, -1);
    EXPECT_NE(particles.startTimeLocation, -1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Without a shader or a texture nothing is drawn.
    clearFrame();
    particles.draw(nullptr, texture.get(), 0.0f);
    particles.draw(&shader, nullptr, 0.0f);
    EXPECT_FALSE(lit(32, 32));
}

TEST_F(VBOGLTest, ValidateBufferReportsAnEmptyBuffer) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glBufferData(GL_ARRAY_BUFFER, 0, nullptr, GL_STREAM_DRAW);
    CaptureStdout();
    // The function takes no argument and looks at the buffer bound to GL_ARRAY_BUFFER, so the
    // binding above has to stay in place until here. It prints the size even when it reports
    // failure.
    EXPECT_FALSE(validateBuffer());
    EXPECT_EQ(GetCapturedStdout(), "Buffer size = 0\n");
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &name);
}

} // namespace
