// The shader, framebuffer and texture pools: dumps, lookups, disposal lines, replacement, and
// the graphics loading phase with its file index and option errors.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "assets/DataFBOPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "loading/LoadPhases.h"
#include "stage/ProgressBar.h"
#include "support/GpuTestSupport.h"

namespace {

// Records built without GL (name 0) so the dumps can be checked anywhere.
std::unique_ptr<Shader> shaderWithSources(size_t vertexBytes, size_t fragmentBytes) {
    // Fills both sources with repeated letters because the dump prints only their lengths; nothing
    // here is compiled.
    auto shader = std::make_unique<Shader>();
    shader->vertexSource.assign(vertexBytes, 'v');
    shader->fragmentSource.assign(fragmentBytes, 'f');
    return shader;
}

// Only the fields that the dump prints or adds up are set. Width, height and bpp give the memory
// size, while fileSize is summed separately, so the two totals can be checked independently.
std::unique_ptr<Texture> textureRecord(const std::string& file, int width, int height, int bpp,
                                       int fileSize) {
    auto texture = std::make_unique<Texture>();
    texture->file = file;
    texture->width = width;
    texture->height = height;
    texture->bpp = bpp;
    texture->fileSize = fileSize;
    return texture;
}

} // namespace

// toString() has a side effect: it writes the count line to std::cout and leaves it out of the
// returned text. The capture must therefore be open before the call.
TEST(ShaderPool, EmptyDumpAndCountLine) {
    DataShaderPool pool;
    CoutCapture log;
    EXPECT_EQ(pool.toString(), "ShaderPool {\n<Empty>\n}\n");
    EXPECT_EQ(log.text(), "Shaders in pool : 0\n");
}

// "glow" goes in first and comes out second, as the dump follows the names. The log is checked for
// emptiness after the failed lookups, before toString() adds its own line.
TEST(ShaderPool, DumpListsEntriesInNameOrder) {
    DataShaderPool pool;
    pool.addShader("glow", shaderWithSources(120, 300));
    pool.addShader("blur", shaderWithSources(1, 2));
    CoutCapture log;
    EXPECT_EQ(pool.getShader("absent"), nullptr);
    EXPECT_FALSE(pool.contains("absent"));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(pool.toString(),
              "ShaderPool {\n"
              "  blur = Shader(vshader size = 1, fragshader size = 2, pref=0, vref=0, fref=0)\n"
              "  glow = Shader(vshader size = 120, fragshader size = 300, pref=0, vref=0, fref=0)\n"
              "}\n");
    EXPECT_EQ(log.text(), "Shaders in pool : 2\n");
    EXPECT_EQ(pool.size(), 2);
}

// A failed getFBO() returns null and also logs a line, whereas contains() stays silent. Code that
// only wants to probe for a name should use contains() to keep the log unchanged.
TEST(FboPool, EmptyDumpAndUnknownLookup) {
    DataFBOPool pool;
    EXPECT_EQ(pool.toString(), "FBOPool {\n}\n");
    CoutCapture log;
    EXPECT_FALSE(pool.contains("bloom"));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(pool.getFBO("bloom"), nullptr);
    EXPECT_EQ(log.text(), "FrameBufferObject::getFBO(bloom) cannot find the requested VBO\n");
    EXPECT_EQ(pool.size(), 0);
}

// Memory is width * height * bpp / 8: 256 * 256 * 32 / 8 = 262144 bytes, which is 0.25 MB at
// 1048576 bytes per MB. The file size is taken from the record, so it need not match the memory
// figure.
TEST(TexturePool, DumpSumsMemoryAndFileSizes) {
    auto pool = std::make_unique<DataTexturePool>();
    pool->addTexture("logo", textureRecord("logo.png", 256, 256, 32, 1024 * 1024));
    EXPECT_EQ(pool->toString(),
              "DataTexturePool {\n"
              "    total memory size : 0.25 MB - 262144 bytes\n"
              "    total file size : 1 mb - 1048576 bytes\n"
              "    numTextures = 1\n"
              "    logo = Texture {file='logo.png',id=0',size='256,256',bpp='32'dimtype=GL_TEXTURE_2D }\n"
              "}\n");
    // Adds 3 * 2 * 24 / 8 = 18 bytes, giving 262162. Divided by 1048576 that is 0.2500172, printed
    // with six significant digits as 0.250017.
    pool->addTexture("a", textureRecord("a.png", 3, 2, 24, 100));
    const std::string text = pool->toString();
    EXPECT_NE(text.find("    total memory size : 0.250017 MB - 262162 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    numTextures = 2\n    a = Texture {file='a.png'"), std::string::npos) << text;
    EXPECT_EQ(pool->size(), 2);
    // This lookup goes by the file name stored in the texture, not by the name it was added under.
    EXPECT_TRUE(pool->containsFile("a.png"));
    EXPECT_FALSE(pool->containsFile("b.png"));
    EXPECT_EQ(pool->getTexture("a")->width, 3);
    EXPECT_EQ(pool->getTexture("b"), nullptr);

    CoutCapture log;
    pool.reset();
    EXPECT_EQ(log.text(), "[Dispose texturePool]\n -> delete texture 'a'\n -> delete texture 'logo'\n");
}

// An empty pool still prints both totals and a zero count, and its destructor still prints the
// heading.
TEST(TexturePool, EmptyDump) {
    DataTexturePool pool;
    EXPECT_EQ(pool.toString(), "DataTexturePool {\n"
                               "    total memory size : 0 MB - 0 bytes\n"
                               "    total file size : 0 mb - 0 bytes\n"
                               "    numTextures = 0\n"
                               "}\n");
    CoutCapture log;
    { DataTexturePool other; }
    // Only the inner pool has been destroyed at this point; the outer one is still alive, so the
    // heading appears once.
    EXPECT_EQ(log.text(), "[Dispose texturePool]\n");
}

// Replacing an item under a held name destroys the old one, in all three pools.
class PoolsGL : public GLTest {};

// Each part saves the GL name of the first item, replaces the item and asks GL whether the name
// still exists. The replacement is built before the pool lets go of the old item, so GL cannot
// give it the same name and make a live object look like the old one.
TEST_F(PoolsGL, ReplacingAnItemDestroysTheOldOne) {
    DataShaderPool shaders;
    auto first = std::make_unique<Shader>();
    ASSERT_TRUE(first->compileVertexShader("void main() { gl_Position = ftransform(); }"));
    const GLuint oldShader = first->vertexShader;
    shaders.addShader("s", std::move(first));
    shaders.addShader("s", std::make_unique<Shader>());
    EXPECT_FALSE(glIsShader(oldShader));
    // Replacement leaves the count at 1 here, since this pool counts held items rather than adds.
    EXPECT_EQ(shaders.size(), 1);

    DataFBOPool fbos;
    fbos.addFBO("f", std::make_unique<FrameBufferObject>(8, 8, false, false));
    const GLuint oldFramebuffer = fbos.getFBO("f")->framebuffer;
    fbos.addFBO("f", std::make_unique<FrameBufferObject>(4, 4, false, false));
    EXPECT_FALSE(glIsFramebufferEXT(oldFramebuffer));
    EXPECT_EQ(fbos.getFBO("f")->width, 4);
    EXPECT_EQ(fbos.toString(), "FBOPool {\n  f = FrameBufferObject(4,4,COLOR_BUFFER)\n}\n");

    CoutCapture log;
    {
        // The inner scope ends the pool's life while the capture is open. A single line for 't'
        // shows that replacing a texture logs nothing and leaves no second entry behind.
        DataTexturePool textures;
        textures.addTexture("t", createRenderTexture(4, 4));
        const GLuint oldTexture = textures.getTexture("t")->id;
        textures.addTexture("t", createRenderTexture(2, 2));
        EXPECT_FALSE(glIsTexture(oldTexture));
        EXPECT_EQ(textures.getTexture("t")->width, 2);
    }
    EXPECT_EQ(log.text(), "[Dispose texturePool]\n -> delete texture 't'\n");
}

// The graphics phase reading PNG files from a folder.
class GraphicsPhaseGL : public GLTest {
protected:
    // A skip raised in the base SetUp() returns from that function only, so it has to be tested
    // for here before anything else is prepared. The pool is shared through a plain pointer and
    // stays owned by the fixture.
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        params = std::make_unique<SystemParameters>();
        params->block("paths").set("gfx", dir.prefix());
        pool = std::make_unique<DataTexturePool>();
        CurrentPools::textures = pool.get();
        ProgressBar::active = &bar;
        // The buffers match width * height * channels: 3 * 2 * 3 = 18 bytes and 4 * 4 * 4 = 64
        // bytes.
        writeImage(dir, "rgb.png", 3, 2, 3, std::vector<uint8_t>(18, 40));
        writeImage(dir, "rgba.png", 4, 4, 4, std::vector<uint8_t>(64, 90));
    }
    // gtest runs this even after a skipped SetUp(), when both pointers are null and reset() does
    // nothing. Otherwise the pool must go before the base teardown, because deleting its textures
    // needs the GL context, and its disposal lines are swallowed by the capture.
    void TearDown() override {
        CoutCapture quiet;
        pool.reset();
        params.reset();
        GLTest::TearDown();
    }

    TempDir dir;
    CountingProgressBar bar{100};
    std::unique_ptr<DataTexturePool> pool;
    std::unique_ptr<SystemParameters> params;
};

// In name order, a loads rgb.png, b finds that file already held, c loads rgba.png and d is passed
// over although it asks for another target. That makes two "Load" lines and two textures, but four
// steps, as a skipped entry still moves the bar.
TEST_F(GraphicsPhaseGL, LoadsEachFileOnceAndStepsForEveryEntry) {
    ParameterGroup& graphics = params->block("graphics");
    graphics.set("b", "rgb.png");
    graphics.set("a", "rgb.png");
    graphics.set("c", "rgba.png, GL_TEXTURE_2D, GEN_MIPMAP");
    graphics.set("d", "rgba.png,GL_TEXTURE_1D");
    std::string message;
    CoutCapture log;
    ASSERT_TRUE(loadGraphicsPhase(message)) << message;
    EXPECT_EQ(log.text(), "[Loading Graphics]\nLoad : " + dir.prefix() + "rgb.png\nLoad : " + dir.prefix() +
                              "rgba.png\n");
    EXPECT_TRUE(pool->contains("a"));
    EXPECT_FALSE(pool->contains("b")); // same file as a, which came first in name order
    EXPECT_TRUE(pool->contains("c"));
    EXPECT_FALSE(pool->contains("d"));
    EXPECT_EQ(bar.count, 4);
    EXPECT_EQ(bar.draws, 4);

    Texture* a = pool->getTexture("a");
    EXPECT_EQ(a->file, "rgb.png"); // without the folder
    // Three channels of 8 bits each.
    EXPECT_EQ(a->bpp, 24);
    // The entry has a space after each comma, so the pieces must be trimmed before the options are
    // compared.
    Texture* c = pool->getTexture("c");
    EXPECT_TRUE(c->mipmapped);
    EXPECT_EQ(c->file, "rgba.png");
    EXPECT_TRUE(pool->containsFile("rgba.png"));
    EXPECT_EQ(pool->size(), 2);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct GraphicsError {
    const char* label;
    const char* value;
    const char* message; // "%" stands for the graphics folder
};

// Takes the folder, pool and bar from the phase fixture and adds the parameter; the second base
// only supplies GetParam().
class GraphicsEntryError : public GraphicsPhaseGL, public ::testing::WithParamInterface<GraphicsError> {};

// The failing entry "pic" sorts before the good "zzz", so an empty pool and a bar at 0 prove that
// the phase stopped at the error instead of going on.
TEST_P(GraphicsEntryError, FailsWithTheExactText) {
    // Starts with the real 8-byte PNG signature, so the file looks like a PNG and fails only when
    // the data after it is read. It is written for each case, though a single one refers to it.
    dir.write("corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + "this is not image data");
    params->block("graphics").set("pic", GetParam().value);
    params->block("graphics").set("zzz", "rgb.png"); // after the failing entry: never loaded
    std::string expected = GetParam().message;
    // Replaces the first "%" only, which is enough since no message holds more than one. Messages
    // about wrong options have none, because they quote the bare file name.
    if (size_t at = expected.find('%'); at != std::string::npos)
        expected.replace(at, 1, dir.prefix());
    std::string message;
    CoutCapture log;
    EXPECT_FALSE(loadGraphicsPhase(message));
    EXPECT_EQ(message, expected);
    EXPECT_EQ(pool->size(), 0);
    EXPECT_EQ(bar.count, 0);
}

// The first two cases fail on the file itself and report its full path; the other two name a file
// that exists and fail on an option, so the text tells which piece was refused.
INSTANTIATE_TEST_SUITE_P(
    Entries, GraphicsEntryError,
    ::testing::Values(
        GraphicsError{"missing_file", "absent.png", "Failed to load texture!\nFile : '%absent.png'"},
        GraphicsError{"corrupt_file", "corrupt.png", "Failed to load texture!\nFile : '%corrupt.png'"},
        GraphicsError{"bad_target", "rgb.png, GL_TEXTURE_4D",
                      "TexturePool: 'rgb.png' using wrong texture parameter 'GL_TEXTURE_4D'\n"
                      "Options : GL_TEXTURE_1D/2D/3D"},
        GraphicsError{"mipmaps_with_s", "rgb.png, GL_TEXTURE_2D, GEN_MIPMAPS",
                      "TexturePool: 'rgb.png' using wrong mipmap parameter 'GEN_MIPMAPS'\n"
                      "Options : GEN_MIPMAPS"}),
    [](const ::testing::TestParamInfo<GraphicsError>& info) { return std::string(info.param.label); });

// Split at the commas, this value has four pieces. The third is then not checked at all, while in
// an entry of exactly three pieces an unknown one such as GEN_MIPMAPS makes the phase fail.
TEST_F(GraphicsPhaseGL, FourOrMorePiecesIgnoreTheRestAndKeepMipmapsOff) {
    params->block("graphics").set("pic", "rgb.png, GL_TEXTURE_2D, anything, at all");
    std::string message;
    CoutCapture log;
    ASSERT_TRUE(loadGraphicsPhase(message)) << message;
    ASSERT_TRUE(pool->contains("pic"));
    EXPECT_FALSE(pool->getTexture("pic")->mipmapped);
}
