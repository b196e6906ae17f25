/*
 * Checks how object files become mesh records and then a tree of drawable meshes with GL buffers.
 * Most tests make a round trip: MeshRecords built in memory are turned into file bytes by the
 * writer, and an ObjectLoader reads them back. Broken inputs come from the same writer, with a
 * count or field changed or the tail cut off, and each must give one exact message. The fixtures
 * build on each other, first a temporary folder and then a window on top, so parsing is tested
 * without a GL context and the upload and drawing tests are skipped where no window opens.
 */
#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/ObjectLoader.h"
#include "assets/ObjectWriter.h"
#include "base/FileReader.h"
#include "support/GLWindow.h"

namespace {

// A small mesh with 3 position, 0 normal and 2 uv components per vertex.
MeshRecord flatMesh(const std::string& name) {
    MeshRecord mesh;
    mesh.name = name;
    // Nine different values, so a swapped row or column shows up when a single element such as
    // vectors[2][1] is compared.
    mesh.vectors = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    mesh.vertexCount = 3;
    mesh.vertexSize = 3;
    mesh.normalSize = 0;
    mesh.uvSize = 2;
    // Five floats per vertex, position then uv, which gives the corners (0,0,0), (1,0,0) and
    // (0,1,0). The array has to match the counts around it: 3 * (3 + 0 + 2) = 15 floats, or 60
    // bytes. The byte counts in the messages expected further down depend on this size and on the
    // 12 bytes of indices.
    mesh.vertexData = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh.triangleCount = 1;
    mesh.indices = {0, 1, 2};
    return mesh;
}

TEST(ObjectParse, WriterAndLoaderAgreeOnEveryField) {
    const std::array<float, 3> red{0.8f, 0.1f, 0.2f};
    // The two meshes differ in their optional parts: the first has a colour and normals, the
    // second has neither. Reading the second one correctly also shows that the loader consumed
    // exactly the bytes of the first.
    std::vector<MeshRecord> meshes = {boxMesh("body", {0, 1, 0}, {1, 0.5f, 2}, &red), flatMesh("plate")};
    meshes[0].colorBlock[0] = 42.0f; // skipped by drawing, still read
    ObjectLoader loader("objects/car.obj");
    ASSERT_TRUE(loader.parseBytes(objectBytes(meshes))) << loader.message;
    ASSERT_EQ(loader.meshes.size(), 2u);
    const MeshRecord& box = loader.meshes[0];
    EXPECT_EQ(box.name, "body");
    EXPECT_EQ(box.hasColor, 1);
    EXPECT_EQ(box.colorBlock, meshes[0].colorBlock);
    EXPECT_EQ(box.vectors, meshes[0].vectors);
    // Four corners for each of the six faces make 24 vertices, and two triangles per face make 12.
    // Corners are not shared between faces because each face needs its own normal.
    EXPECT_EQ(box.vertexCount, 24);
    EXPECT_EQ(box.normalSize, 3);
    EXPECT_EQ(box.vertexData, meshes[0].vertexData);
    EXPECT_EQ(box.triangleCount, 12);
    EXPECT_EQ(box.indices, meshes[0].indices);
    const MeshRecord& plate = loader.meshes[1];
    EXPECT_EQ(plate.vertexData.size(), 15u); // 5 floats per vertex
    EXPECT_EQ(plate.vectors[2][1], 8.0f);
}

// Four bytes holding a zero count are a valid object without meshes. A file with no bytes at all
// is an error instead, which the "Empty" case below covers.
TEST(ObjectParse, OnlyAZeroCountIsAnEmptyObject) {
    ObjectLoader loader("empty.obj");
    ASSERT_TRUE(loader.parseBytes(objectBytes({})));
    EXPECT_TRUE(loader.meshes.empty());
}

// The replacement name is put in while parsing, so a later lookup has to ask for "Object" and not
// for an empty name.
TEST(ObjectParse, EmptyNameReadsAsObject) {
    ObjectLoader loader("a.obj");
    ASSERT_TRUE(loader.parseBytes(objectBytes({flatMesh("")})));
    EXPECT_EQ(loader.meshes[0].name, "Object");
}

TEST(ObjectParse, AnyPositiveHasColorReadsExactlyOneBlock) {
    MeshRecord mesh = flatMesh("lamp");
    // The field acts as a yes or no and not as a number of blocks. If 2 made the loader read two
    // blocks, it would swallow the start of what follows, and the name "next" of the second mesh
    // would come out wrong.
    mesh.hasColor = 2;
    mesh.colorBlock = {1, 2, 3, 4, 5, 6, 0.25f, 0.5f, 0.75f};
    ObjectLoader loader("lamp.obj");
    ASSERT_TRUE(loader.parseBytes(objectBytes({mesh, flatMesh("next")}))) << loader.message;
    EXPECT_EQ(loader.meshes[0].colorBlock[8], 0.75f);
    EXPECT_EQ(loader.meshes[1].name, "next");
}

// One broken input with the full message it must produce. The bytes are made by a function, so
// they are built when the test runs and not when the list of cases is set up. The title becomes
// part of the test name, so it may hold only letters, digits and underscores.
struct BadFile {
    const char* title;
    std::function<std::vector<uint8_t>()> bytes;
    const char* message;
};

class ObjectBadFiles : public ::testing::TestWithParam<BadFile> {};

// The whole message is compared, so any change to its wording, the mesh index or the byte counts
// needs the same change in the table below.
TEST_P(ObjectBadFiles, FailWithAMessageNamingFileAndMesh) {
    ObjectLoader loader("objects/bad.obj");
    EXPECT_FALSE(loader.parseBytes(GetParam().bytes()));
    EXPECT_FALSE(loader.loaded);
    EXPECT_EQ(loader.message, GetParam().message);
}

// Puts an intact mesh in front of the changed one, so the messages must say "mesh 1" and a loader
// that always reported index 0 would be caught. The change is made after the record is complete,
// which lets a count or size disagree with the data that is still written in full.
std::vector<uint8_t> withMesh(std::function<void(MeshRecord&)> change) {
    MeshRecord mesh = flatMesh("wing");
    change(mesh);
    return objectBytes({flatMesh("body"), mesh});
}

// Drops bytes from the end. The number dropped must not exceed the size, since the unsigned
// subtraction would wrap around to a huge length.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// The sizes in the messages follow from flatMesh. Its vertices take 20 bytes each, so 2000000000
// of them need 40000000000 bytes, and 2147483647 triangles of 12 bytes need 25769803764; both
// exceed 32 bits, so the products must be formed in a wider type. The bytes left are counted from
// the data in question: 60 of vertices, 4 of triangle count and 12 of indices make 76. Of the
// indices, 3 is the first one outside a mesh with vertices 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Files, ObjectBadFiles,
    ::testing::Values(
        BadFile{"Empty", [] { return std::vector<uint8_t>{}; },
                "Object 'objects/bad.obj' ends before its mesh count"},
        BadFile{"NegativeMeshCount", [] { return objectBytes({}, -1); },
                "Object 'objects/bad.obj' has a negative mesh count (-1)"},
        BadFile{"MeshCountBeyondTheBytes", [] { return objectBytes({flatMesh("a")}, 1000000); },
                "Object 'objects/bad.obj' declares 1000000 meshes but has only 125 bytes left"},
        BadFile{"NegativeVertexCount", [] { return withMesh([](MeshRecord& m) { m.vertexCount = -5; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': has a negative vertex count (-5)"},
        BadFile{"VertexCountBeyondTheBytes",
                [] { return withMesh([](MeshRecord& m) { m.vertexCount = 2000000000; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': declares 2000000000 vertices (40000000000 bytes) "
                "but has "
                "only 76 bytes left"},
        BadFile{"NegativeTriangleCount", [] { return withMesh([](MeshRecord& m) { m.triangleCount = -1; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': has a negative triangle count (-1)"},
        BadFile{"TriangleCountBeyondTheBytes",
                [] { return withMesh([](MeshRecord& m) { m.triangleCount = 0x7fffffff; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': declares 2147483647 triangles (25769803764 bytes) "
                "but has "
                "only 12 bytes left"},
        BadFile{"IndexOutsideTheVertices", [] { return withMesh([](MeshRecord& m) { m.indices[1] = 3; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': has a triangle index 3 outside its 3 vertices"},
        BadFile{"NegativeIndex", [] { return withMesh([](MeshRecord& m) { m.indices[2] = -1; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': has a triangle index -1 outside its 3 vertices"},
        BadFile{"UnsupportedLayout", [] { return withMesh([](MeshRecord& m) { m.normalSize = 2; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': has an unsupported vertex layout (vertexSize 3, "
                "normalSize "
                "2, uvSize 2)"},
        BadFile{"NegativeSize", [] { return withMesh([](MeshRecord& m) { m.uvSize = -3; }); },
                "Object 'objects/bad.obj' mesh 1 'wing': has an unsupported vertex layout (vertexSize 3, "
                "normalSize "
                "0, uvSize -3)"},
        BadFile{
            "EndsInsideTheIndices", [] { return cut(objectBytes({flatMesh("tail")}), 2); },
            "Object 'objects/bad.obj' mesh 0 'tail': declares 1 triangles (12 bytes) but has only 10 bytes "
            "left"},
        BadFile{"EndsInsideTheName",
                [] {
                    // The count says two meshes, but after the first one only four letters follow,
                    // with nothing to complete the name. The message therefore shows an empty name
                    // for mesh 1.
                    std::vector<uint8_t> bytes = objectBytes({flatMesh("body")}, 2);
                    bytes.insert(bytes.end(), {'w', 'i', 'n', 'g'});
                    return bytes;
                },
                "Object 'objects/bad.obj' mesh 1 '': ends before the mesh is complete"},
        BadFile{"EndsInsideTheColourBlock",
                [] {
                    MeshRecord mesh = flatMesh("lamp");
                    mesh.hasColor = 1;
                    // The second mesh takes 164 bytes with its 36 byte colour block, so dropping
                    // 146 leaves 18. The name still fits and appears in the message, but what
                    // remains is too short for the block.
                    return cut(objectBytes({flatMesh("body"), mesh}), 146);
                },
                "Object 'objects/bad.obj' mesh 1 'lamp': ends before the mesh is complete"}),
    [](const auto& info) { return std::string(info.param.title); });

class ObjectFileTest : public ::testing::Test {
protected:
    // Has to be declared before the reference below, which binds to its path; members are
    // initialised in the order of their declaration.
    TempDir temp{"unit"};
    const std::filesystem::path& folder = temp.path;
};

// The demo's own meshes, as tools/make_assets wrote them.
TEST(ShippedObjects, ParseWithTheirNamedMeshes) {
    // The folder comes from the source directory set at build time, so the test does not depend on
    // the directory it is started from.
    const std::string folder = std::string(SHOWCORE_SOURCE_DIR) + "/resources/objects/";
    const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
        {"cube.obj", {"Cube"}},
        {"car.obj",
         {"Body", "Cabin", "TailLights", "WheelFrontLeft", "WheelFrontRight", "WheelBackLeft",
          "WheelBackRight"}},
        {"logo.obj", {"LetterS", "LetterH", "LetterO", "LetterW"}}};
    for (const auto& [file, names] : files) {
        // The test opens the reader itself, instead of calling load, so that it can look at the
        // position afterwards and needs no GL context.
        FileReader reader(folder + file);
        ASSERT_TRUE(reader.opened) << file;
        ObjectLoader loader(folder + file);
        ASSERT_TRUE(loader.parse(reader)) << loader.message;
        // A parse that succeeds could still stop early, for example on a count that is too small.
        // Ending exactly at the file size rules that out.
        EXPECT_EQ(reader.position, reader.size) << file << " has bytes after its last mesh";
        ASSERT_EQ(loader.meshes.size(), names.size()) << file;
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(loader.meshes[i].name, names[i]);
            EXPECT_GT(loader.meshes[i].triangleCount, 0);
        }
    }
}

TEST_F(ObjectFileTest, MissingFileIsNotFound) {
    const std::string file = (folder / "none.obj").string();
    ObjectLoader loader(file);
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_FALSE(loader.loaded);
    EXPECT_EQ(loader.message, "Object '" + file + "' not found");
}

TEST_F(ObjectFileTest, ShortFileFailsBeforeAnyGLWork) {
    const std::string file = (folder / "short.obj").string();
    ASSERT_TRUE(writeObjectFile(file, {flatMesh("a")}));
    // The whole file is 129 bytes: 4 of mesh count and 125 of mesh. The vertex data starts at byte
    // 53, so a file of 60 bytes has 7 of the 60 it needs. This fixture opens no window, so the
    // failure has to come before any buffer is made.
    std::filesystem::resize_file(file, 60);
    ObjectLoader loader(file);
    EXPECT_EQ(loader.load(), nullptr);
    EXPECT_EQ(loader.message, "Object '" + file +
                                  "' mesh 0 'a': declares 3 vertices (60 bytes) but has only 7 "
                                  "bytes left");
}

// Loading uploads vertex buffers, so these need a GL context.
class ObjectGLTest : public ObjectFileTest {
protected:
    // The folder is set up first, then the window. A skip raised here also keeps the test body
    // from running, so the tests below can rely on a current context.
    void SetUp() override {
        ObjectFileTest::SetUp();
        if (!window.open(64, 64))
            GTEST_SKIP() << "no display for a GL context";
    }
    // Being a fixture member, it outlives the objects that the test bodies hold, so their buffers
    // are deleted while the context still exists.
    GLTestWindow window;
};

TEST_F(ObjectGLTest, LoadsANodeTreeWithMaterialsAndBuffers) {
    const std::array<float, 3> red{0.8f, 0.1f, 0.2f};
    const std::string file = (folder / "car.obj").string();
    // The third mesh repeats the name of the first to see which one a lookup returns, and the
    // second is unnamed and has no colour.
    ASSERT_TRUE(
        writeObjectFile(file, {boxMesh("body", {0, 0, 0}, {1, 1, 1}, &red), flatMesh(""), flatMesh("body")}));
    ObjectLoader loader(file);
    std::unique_ptr<Object3D> object = loader.load();
    ASSERT_NE(object, nullptr) << loader.message;
    EXPECT_TRUE(loader.loaded);
    ASSERT_NE(object->root, nullptr);
    // The root only groups; each mesh of the file hangs in a child node of its own, in file order.
    EXPECT_EQ(object->root->mesh, nullptr);
    ASSERT_EQ(object->root->children.size(), 3u);

    Mesh* body = object->findMesh("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body, object->root->children[0]->mesh.get()); // the first of two meshes of that name
    ASSERT_NE(body->material, nullptr);
    EXPECT_EQ(body->material->ambient, (Rgb{0.8f, 0.1f, 0.2f}));
    EXPECT_EQ(body->material->diffuse, (Rgb{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(body->material->emission, (Rgb{0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(body->visible);
    EXPECT_EQ(body->buffer->vertexCount, 24);
    EXPECT_EQ(body->buffer->triangleCount, 12);
    // Eight floats of position, normal and uv make 32 bytes. The flat mesh below has no normals,
    // so its five floats make 20.
    EXPECT_EQ(body->buffer->stride, 32);

    Mesh* unnamed = object->findMesh("Object");
    ASSERT_NE(unnamed, nullptr);
    // Without a colour in the file the mesh gets no material at all, and drawing falls back to the
    // one of the object, checked below.
    EXPECT_EQ(unnamed->material, nullptr);
    EXPECT_EQ(unnamed->buffer->stride, 20);
    EXPECT_EQ(unnamed->vectors[1][2], 6.0f);
    EXPECT_EQ(object->findMesh("wheel"), nullptr);

    EXPECT_EQ(object->material->ambient, (Rgb{0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(glIsBuffer(body->buffer->vertexBuffer));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Draws the object with lighting off into a cleared frame and tells whether the centre was painted.
bool paintsCentre(const Object3D& object) {
    // With identity matrices the coordinates of the mesh are clip coordinates, so a shape around
    // the origin covers the centre of the window. Lighting is off, so the white colour set here is
    // what appears, whatever the materials say. Culling and depth testing are off too, so neither
    // the winding nor old depth values can hide it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    object.draw();
    uint8_t pixel[4];
    GLTestWindow::readPixel(32, 32, pixel);
    // The frame is cleared to black and the object drawn in white, so the red channel alone tells
    // them apart.
    return pixel[0] > 128;
}

TEST_F(ObjectGLTest, HiddenMeshesAreSkippedByTheWholeObjectDraw) {
    const std::string file = (folder / "box.obj").string();
    ASSERT_TRUE(writeObjectFile(file, {boxMesh("cube", {0, 0, 0}, {0.5f, 0.5f, 0.5f})}));
    ObjectLoader loader(file);
    std::unique_ptr<Object3D> object = loader.load();
    ASSERT_NE(object, nullptr) << loader.message;

    EXPECT_TRUE(paintsCentre(*object));
    Mesh* cube = object->findMesh("cube");
    cube->visible = false;
    EXPECT_FALSE(paintsCentre(*object));
    // drawMesh still draws a hidden mesh.
    glClear(GL_COLOR_BUFFER_BIT);
    // Uses the matrices, colour and disabled tests that paintsCentre left behind. Only the colour
    // buffer was cleared, which is enough because depth testing is still off.
    drawMesh(*object->material, *cube);
    uint8_t pixel[4];
    GLTestWindow::readPixel(32, 32, pixel);
    EXPECT_GT(pixel[0], 128);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ObjectGLTest, DrawingSetsTheMeshOrDefaultMaterial) {
    const std::array<float, 3> blue{0.0f, 0.25f, 1.0f};
    const std::string file = (folder / "two.obj").string();
    ASSERT_TRUE(writeObjectFile(file, {boxMesh("own", {0, 0, 0}, {1, 1, 1}, &blue), flatMesh("plain")}));
    ObjectLoader loader(file);
    std::unique_ptr<Object3D> object = loader.load();
    ASSERT_NE(object, nullptr);
    MeshMaterial fallback;
    // These values differ from the colour of the first mesh, so the reads below can tell which of
    // the two materials was applied.
    fallback.ambient = {0.1f, 0.2f, 0.3f};
    fallback.emission = {0.4f, 0.0f, 0.0f};

    GLfloat ambient[4];
    drawMesh(fallback, *object->findMesh("own"));
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    EXPECT_FLOAT_EQ(ambient[2], 1.0f);
    EXPECT_FLOAT_EQ(ambient[3], 1.0f);
    // With colour material enabled, the current glColor would replace the ambient values just set.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

    GLfloat emission[4];
    drawMesh(fallback, *object->findMesh("plain"));
    // Ambient is read from the back face here and from the front face above, so the material has
    // to reach both sides.
    glGetMaterialfv(GL_BACK, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    EXPECT_FLOAT_EQ(ambient[1], 0.2f);
    EXPECT_FLOAT_EQ(emission[0], 0.4f);
}

TEST_F(ObjectGLTest, EmptyObjectDrawsNothing) {
    const std::string file = (folder / "empty.obj").string();
    ASSERT_TRUE(writeObjectFile(file, {}));
    ObjectLoader loader(file);
    std::unique_ptr<Object3D> object = loader.load();
    ASSERT_NE(object, nullptr);
    // An empty file still gives an object with a root, so callers can draw it without a special
    // case.
    EXPECT_TRUE(object->root->children.empty());
    EXPECT_FALSE(paintsCentre(*object));
}

TEST_F(ObjectGLTest, DestroyingTheObjectDeletesItsBuffers) {
    const std::string file = (folder / "box.obj").string();
    ASSERT_TRUE(writeObjectFile(file, {boxMesh("cube", {0, 0, 0}, {1, 1, 1})}));
    ObjectLoader loader(file);
    std::unique_ptr<Object3D> object = loader.load();
    ASSERT_NE(object, nullptr);
    // The GL names are copied out first, because the mesh that holds them is gone after the reset.
    const GLuint vertices = object->findMesh("cube")->buffer->vertexBuffer;
    const GLuint indices = object->findMesh("cube")->buffer->indexBuffer;
    ASSERT_TRUE(glIsBuffer(vertices));
    ASSERT_TRUE(glIsBuffer(indices));
    object.reset();
    EXPECT_FALSE(glIsBuffer(vertices));
    EXPECT_FALSE(glIsBuffer(indices));
}

} // namespace
