// Textures under a real GL context: uploads read back unskewed, expansions, mipmaps, the 1D
// target, render textures, drawing, the record's text and the GL error report.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "assets/GLError.h"
#include "assets/Texture.h"
#include "runtime/ActionPool.h"
#include "runtime/DemoState.h"
#include "support/GpuTestSupport.h"

namespace {

// 3 x 2 RGB, top row red green blue, bottom row white grey black.
const std::vector<uint8_t> rgbTopFirst = {255, 0,   0,   0,   255, 0,   0, 0, 255,
                                          255, 255, 255, 128, 128, 128, 0, 0, 0};
// The same picture in the order GL stores it, with the bottom row first. A read-back that equals
// this shows the rows were flipped on the way in and that none of them was shifted.
const std::vector<uint8_t> rgbBottomFirst = {255, 255, 255, 128, 128, 128, 0, 0, 0,
                                             255, 0,   0,   0,   255, 0,   0, 0, 255};

// Reads level 0 of whichever texture is bound to the target, so the caller binds first and passes
// the exact byte count. A pack alignment of 1 is needed for narrow RGB images: a row of 3 texels
// takes 9 bytes, and the default alignment of 4 would start the second row at byte 12 and end at
// byte 21, past an 18 byte vector. The 0xEE fill makes bytes that GL never wrote stand out in a
// failed comparison.
std::vector<uint8_t> readBack(GLenum target, GLenum format, size_t bytes) {
    std::vector<uint8_t> pixels(bytes, 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Asks about the texture currently bound to the target. The value starts at -1, which no width or
// height can be, so a query that fails with a GL error does not pass for a real answer.
GLint textureLevelParameter(GLenum target, GLint level, GLenum name) {
    GLint value = -1;
    glGetTexLevelParameteriv(target, level, name, &value);
    return value;
}

} // namespace

class TextureGL : public GLTest {};

// The width of 3 is deliberate: its RGB rows are 9 bytes long, not a multiple of 4, so an upload
// with GL's default unpack alignment would skew the second row. An image 4 texels wide would hide
// that.
TEST_F(TextureGL, RgbImageUploadsUnskewed) {
    TempDir dir;
    writeImage(dir, "rgb.png", 3, 2, 3, rgbTopFirst);
    std::unique_ptr<Texture> texture = loadTexture(dir.file("rgb.png"), GL_TEXTURE_2D, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->id, 0u);
    EXPECT_EQ(texture->file, dir.file("rgb.png"));
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->bpp, 24);
    // This is the size of the encoded PNG on disk, not of the 18 bytes of pixels inside it.
    EXPECT_EQ(texture->fileSize, static_cast<int>(readAll(dir.file("rgb.png")).size()));
    EXPECT_FALSE(texture->mipmapped);

    glBindTexture(GL_TEXTURE_2D, texture->id);
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 3);
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGB, 18), rgbBottomFirst);
    EXPECT_TRUE(checkGLError("readback"));
}

// One channel becomes three and two become four, so the depth goes to 24 or 32 bits. Grey 10 turns
// into 10, 10, 10, and the pair 10, 99 turns into 10, 10, 10, 99: the grey is repeated and the
// alpha moves to the fourth byte.
TEST_F(TextureGL, GreyAndGreyAlphaExpandToRgbAndRgba) {
    TempDir dir;
    writeImage(dir, "grey.png", 2, 1, 1, {10, 200});
    writeImage(dir, "greyalpha.png", 2, 1, 2, {10, 99, 200, 7});

    std::unique_ptr<Texture> grey = loadTexture(dir.file("grey.png"), GL_TEXTURE_2D, false);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->bpp, 24);
    glBindTexture(GL_TEXTURE_2D, grey->id);
    EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGB, 6), (std::vector<uint8_t>{10, 10, 10, 200, 200, 200}));

    std::unique_ptr<Texture> greyAlpha = loadTexture(dir.file("greyalpha.png"), GL_TEXTURE_2D, false);
    ASSERT_NE(greyAlpha, nullptr);
    EXPECT_EQ(greyAlpha->bpp, 32);
    glBindTexture(GL_TEXTURE_2D, greyAlpha->id);
    EXPECT_EQ(readBack(GL_TEXTURE_2D, GL_RGBA, 8), (std::vector<uint8_t>{10, 10, 10, 99, 200, 200, 200, 7}));
}

TEST_F(TextureGL, MipmappedTextureHasChainAndBindsMipmapFilters) {
    TempDir dir;
    std::vector<uint8_t> pixels(8 * 4 * 4, 77);
    writeImage(dir, "mip.png", 8, 4, 4, pixels);
    std::unique_ptr<Texture> texture = loadTexture(dir.file("mip.png"), GL_TEXTURE_2D, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->mipmapped);
    EXPECT_EQ(texture->bpp, 32);

    // Both values are changed before bind(), because bind() is what hands the record's settings to
    // GL. The wrap must come through, the filter must not.
    texture->filter = GL_NEAREST; // mipmapped textures ignore the plain filter
    texture->wrap = GL_CLAMP_TO_EDGE;
    texture->bind();
    GLint value = 0;
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), texture->id);
    // Only minification has mipmap filters in GL, so the magnification filter is plain GL_LINEAR
    // here.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    // The chain goes down to 1 x 1.
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), 4);
    // From 8 x 4 the levels are 4 x 2, 2 x 1 and 1 x 1, which makes level 3 the last. A level that
    // was never uploaded would report width 0.
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH), 1);

    // Only the ending is compared, since the text also carries a temporary path and a GL name that
    // change from run to run. The size is asserted first because a shorter text would wrap the
    // unsigned subtraction in substr.
    const std::string text = texture->toString();
    const std::string ending = " mipmapped dimtype=GL_TEXTURE_2D }\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

// The counterpart of the mipmapped case: a render texture has no chain, so the record's filter
// must reach GL for both minification and magnification. The wrap is left as the record came, and
// GL_REPEAT is expected for it.
TEST_F(TextureGL, PlainBindUsesTheRecordFilter) {
    std::unique_ptr<Texture> texture = createRenderTexture(4, 4);
    texture->filter = GL_NEAREST;
    texture->bind();
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
}

// The picture is 4 x 1, so the line must be 4 texels long and its 12 bytes must come back in file
// order. Having a single row, it cannot show any flip.
TEST_F(TextureGL, OneDimensionalTargetTakesTheLongerSide) {
    TempDir dir;
    writeImage(dir, "line.png", 4, 1, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    std::unique_ptr<Texture> texture = loadTexture(dir.file("line.png"), GL_TEXTURE_1D, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->target, static_cast<uint32_t>(GL_TEXTURE_1D));
    glBindTexture(GL_TEXTURE_1D, texture->id);
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_1D, 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(readBack(GL_TEXTURE_1D, GL_RGB, 12),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_NE(texture->toString().find("dimtype=GL_TEXTURE_1D }\n"), std::string::npos);
}

// A flat picture with a 3D target still yields a record with a GL name and the picture's width,
// and it must not raise a GL error. No read-back is made here.
TEST_F(TextureGL, ThreeDimensionalTargetGetsANameOnly) {
    TempDir dir;
    writeImage(dir, "cube.png", 3, 2, 3, rgbTopFirst);
    std::unique_ptr<Texture> texture = loadTexture(dir.file("cube.png"), GL_TEXTURE_3D, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->id, 0u);
    EXPECT_EQ(texture->width, 3);
    EXPECT_TRUE(checkGLError("3d"));
}

TEST_F(TextureGL, MissingOrCorruptFileGivesNoTexture) {
    TempDir dir;
    // The eight bytes are a valid PNG signature, so a check of the signature alone accepts this
    // file and the failure has to be noticed later, in the decoding.
    dir.write("corrupt.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage after the signature");
    CoutCapture log;
    EXPECT_EQ(loadTexture(dir.file("absent.png"), GL_TEXTURE_2D, false), nullptr);
    EXPECT_EQ(loadTexture(dir.file("corrupt.png"), GL_TEXTURE_2D, false), nullptr);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0); // no texture name was made for them
}

TEST_F(TextureGL, RenderTextureIsAnEmptyRgbaTarget) {
    std::unique_ptr<Texture> texture = createRenderTexture(32, 16);
    EXPECT_NE(texture->id, 0u);
    EXPECT_EQ(texture->width, 32);
    EXPECT_EQ(texture->height, 16);
    EXPECT_EQ(texture->bpp, 32);
    EXPECT_EQ(texture->fileSize, 0);
    EXPECT_EQ(texture->file, "");
    EXPECT_FALSE(texture->mipmapped);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Creation must leave texture 0 bound, so that a later draw or upload does not hit the new
    // texture by accident.
    EXPECT_EQ(bound, 0);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    // With an empty file name only the id varies, so the whole text can be compared. There is no
    // space before dimtype, because the space belongs to the word "mipmapped", which is absent
    // here.
    EXPECT_EQ(texture->toString(), "Texture {file='',id=" + std::to_string(texture->id) +
                                       "',size='32,16',bpp='32'dimtype=GL_TEXTURE_2D }\n");
}

TEST_F(TextureGL, DestroyingTheRecordDeletesTheGLName) {
    GLuint id = 0;
    {
        std::unique_ptr<Texture> texture = createRenderTexture(4, 4);
        id = texture->id;
        // glIsTexture answers true only for a name that has been bound at least once, so this also
        // shows that creation did more than reserve a name. The id is copied out because the
        // record is gone by the time of the second check.
        EXPECT_TRUE(glIsTexture(id));
    }
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(TextureGL, DrawFullscreenShowsTheImageUprightAndRestoresState) {
    TempDir dir;
    // 2 x 2: top row red, green; bottom row blue, white.
    writeImage(dir, "quad.png", 2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    std::unique_ptr<Texture> texture = loadTexture(dir.file("quad.png"), GL_TEXTURE_2D, false);
    ASSERT_NE(texture, nullptr);
    // Nearest filtering keeps each quarter of the window in one pure texel colour, so the probes
    // can compare exact bytes.
    texture->filter = GL_NEAREST;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This projection shows only the range 5 to 6 in x and y. A quad around the origin drawn
    // through it would fall outside the view and every probe would read black.
    glOrtho(5, 6, 5, 6, -1, 1); // anything drawFullscreen must ignore and restore
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // bind() sets GL_MODULATE, which multiplies texels by the current colour, so anything but
    // white would tint the picture.
    glColor4f(1, 1, 1, 1);
    texture->drawFullscreen();

    struct Probe {
        int x, y;
        uint8_t r, g, b;
    };
    // Window rows count from the bottom, so y = 56 lies in the upper half and must show the file's
    // top row, red on the left and green on the right. A picture drawn upside down would swap the
    // pairs.
    const Probe probes[] = {
        {8, 56, 255, 0, 0}, {56, 56, 0, 255, 0}, {8, 8, 0, 0, 255}, {56, 8, 255, 255, 255}};
    for (const Probe& p : probes) {
        uint8_t rgba[4];
        GLTestWindow::readPixel(p.x, p.y, rgba);
        EXPECT_EQ(rgba[0], p.r) << p.x << "," << p.y;
        EXPECT_EQ(rgba[1], p.g) << p.x << "," << p.y;
        EXPECT_EQ(rgba[2], p.b) << p.x << "," << p.y;
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // The first element of an ortho matrix is 2 / (right - left), here 2 / (6 - 5) = 2, while an
    // identity left behind would give 1.
    EXPECT_FLOAT_EQ(projection[0], 2.0f); // the ortho matrix is back
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(TextureGL, CheckGLErrorReportsEachPendingError) {
    {
        CoutCapture log;
        EXPECT_TRUE(checkGLError("quiet"));
        EXPECT_EQ(log.text(), "");
    }
    // Mesa keeps one error at a time, so each check sees one.
    glBindTexture(GL_TEXTURE_2D, 0);
    // A negative width raises GL_INVALID_VALUE, which is code 1281, and leaves the bound texture
    // as it was.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, -1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    {
        CoutCapture log;
        EXPECT_FALSE(checkGLError("drawFrame"));
        EXPECT_EQ(log.text(), "[GL_ERROR LOCATION = 'drawFrame']\n"
                              "[GL_ERROR CODE 1281] 'invalid value' in ->\n");
        // The first check took the error off GL's record, so the second finds nothing to report.
        EXPECT_TRUE(checkGLError("drained"));
    }
    // With the demo system's hooks and the action pool in place its dump follows the errors.
    VRLShowcore::installHooks();
    ActionPool action;
    // The shared state now points at a local object. It has to be cleared before the test ends, or
    // later code would follow a dangling pointer; EXPECT rather than ASSERT is used below so that
    // a failure still reaches the reset.
    DemoState::shared.action = &action;
    // The value names no capability, so GL records GL_INVALID_ENUM, code 1280, and changes nothing
    // else.
    glEnable(0x7FFF);
    CoutCapture log;
    EXPECT_FALSE(checkGLError("withPool"));
    EXPECT_EQ(log.text(), "[GL_ERROR LOCATION = 'withPool']\n"
                          "[GL_ERROR CODE 1280] 'invalid enumerant' in ->\n" +
                              action.toString());
    DemoState::shared.action = nullptr;
}

// Only the visible part of a picture is drawn: bands of rows as wide as their non-transparent
// texels plus a margin for filtering, and a quad cut down to them draws exactly what the whole
// quad draws.
TEST_F(TextureGL, QuadCutToTheVisiblePartDrawsWhatTheWholeQuadDraws) {
    TempDir dir;
    // 16 x 8, transparent but for a block at columns 4..7 and file rows 2..3 (rows 4..5 from the bottom).
    std::vector<uint8_t> rgba(16 * 8 * 4, 0);
    for (int y = 2; y <= 3; ++y)
        for (int x = 4; x <= 7; ++x) {
            uint8_t* p = &rgba[static_cast<size_t>(y * 16 + x) * 4];
            p[0] = 255;
            // Green rises from 120 to 210 across the block, so a shift in the texture coordinates
            // changes the colour. The alpha of 200 lets some grey through, so a texel blended
            // twice where two bands overlap would show as well.
            p[1] = static_cast<uint8_t>(x * 30);
            p[3] = 200;
        }
    writeImage(dir, "block.png", 16, 8, 4, rgba);
    writeImage(dir, "empty.png", 16, 8, 4, std::vector<uint8_t>(16 * 8 * 4, 0));
    writeImage(dir, "rgb.png", 3, 2, 3, rgbTopFirst);
    // A palm: a crown twelve texels wide over a trunk two wide, on 16 x 16.
    std::vector<uint8_t> palm(16 * 16 * 4, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The crown fills file rows 1..4 and the trunk rows 5..13, which are rows 11..14 and
            // 2..10 counted from the bottom. The trunk stands at columns 9..10, off the middle, so
            // a mirrored draw that cuts the wrong side is noticed.
            const bool crown = y >= 1 && y <= 4 && x >= 2 && x <= 13;
            const bool trunk = y > 4 && y <= 13 && x >= 9 && x <= 10;
            if (!crown && !trunk)
                continue;
            uint8_t* p = &palm[static_cast<size_t>(y * 16 + x) * 4];
            p[1] = static_cast<uint8_t>(60 + x * 10);
            p[2] = static_cast<uint8_t>(y * 15);
            p[3] = static_cast<uint8_t>(crown ? 255 : 180);
        }
    writeImage(dir, "palm.png", 16, 16, 4, palm);

    using Band = Texture::Band;
    struct Case {
        const char* file;
        bool mipmap;
        std::vector<Band> bands; // v0, v1, u0, u1
    };
    // The bounds are texel edges divided by the image size. For the plain block, columns 4..7 span
    // edges 4 to 8, and one texel of margin gives 3/16 and 9/16; rows 4..5 from the bottom give
    // 3/8 and 7/8. With four texels of margin the columns reach 0 to 12, and the rows would reach
    // 0 to 10 but stop at the image height of 8. In the palm the crown's band starts at row 10,
    // not 11, because its margin takes in the row below.
    const Case cases[] = {
        {"block.png", false, {{3.0f / 8, 7.0f / 8, 3.0f / 16, 9.0f / 16}}},
        // Mipmaps blur the edges: four texels of margin.
        {"block.png", true, {{0.0f, 1.0f, 0.0f, 12.0f / 16}}},
        {"empty.png", false, {}}, // nothing shows
        {"rgb.png", false, {{0.0f, 1.0f, 0.0f, 1.0f}}},
        // Trunk rows 2..10 from the bottom, crown rows 11..14: bands of two rows, alike ones joined.
        {"palm.png",
         false,
         {{1.0f / 16, 10.0f / 16, 8.0f / 16, 12.0f / 16}, {10.0f / 16, 1.0f, 1.0f / 16, 15.0f / 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.mipmap ? " mipmapped" : ""));
        std::unique_ptr<Texture> texture = loadTexture(dir.file(c.file), GL_TEXTURE_2D, c.mipmap);
        ASSERT_NE(texture, nullptr);
        // This has to stop the test on a mismatch, since the loop below indexes both lists by the
        // expected count.
        ASSERT_EQ(texture->visibleBands.size(), c.bands.size());
        for (size_t i = 0; i < c.bands.size(); ++i) {
            SCOPED_TRACE("band " + std::to_string(i));
            EXPECT_FLOAT_EQ(texture->visibleBands[i].v0, c.bands[i].v0);
            EXPECT_FLOAT_EQ(texture->visibleBands[i].v1, c.bands[i].v1);
            EXPECT_FLOAT_EQ(texture->visibleBands[i].u0, c.bands[i].u0);
            EXPECT_FLOAT_EQ(texture->visibleBands[i].u1, c.bands[i].u1);
        }
    }

    // Each picture on a slanted parallelogram, blended over grey, whole and cut; the palm mirrored,
    // as the road's left trees are drawn.
    struct Draw {
        // A u0 greater than u1 runs the picture backwards, which is how the palm gets mirrored.
        const char* file;
        float u0, u1;
    };
    for (const Draw& d : {Draw{"block.png", 0.0f, 1.0f}, Draw{"palm.png", 1.0f, 0.0f}}) {
        SCOPED_TRACE(d.file);
        std::unique_ptr<Texture> texture = loadTexture(dir.file(d.file), GL_TEXTURE_2D, false);
        ASSERT_NE(texture, nullptr);
        // With a repeating wrap, filtering at the picture's border would mix in texels from the
        // opposite side.
        texture->wrap = GL_CLAMP_TO_EDGE;
        float corners[4][3] = {};
        // Draws one frame from scratch and returns its pixels. The corners are captured by
        // reference, so each call uses whatever the turn loop last stored there. Both matrices are
        // identity, which makes the corners clip coordinates directly.
        auto picture = [&](bool cut) {
            glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            // Culled as the road culls: a cut picture must face the way the whole quad faces.
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            texture->bind();
            if (cut) {
                drawVisiblePart(*texture, corners, d.u0, 0.0f, d.u1, 1.0f);
            } else {
                const float uv[4][2] = {{d.u0, 0}, {d.u1, 0}, {d.u1, 1}, {d.u0, 1}};
                glBegin(GL_QUADS);
                for (int i = 0; i < 4; ++i) {
                    glTexCoord2f(uv[i][0], uv[i][1]);
                    glVertex3fv(corners[i]);
                }
                glEnd();
            }
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
            std::vector<uint8_t> pixels(64 * 64 * 4);
            glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            return pixels;
        };
        // Turned in small steps, so that some edge between two bands runs close to pixel centres.
        for (int turn = 0; turn < 24; ++turn) {
            // The last of the 24 turns is 0.13 * 23 = 2.99 radians, close to half a circle.
            const float angle = 0.13f * static_cast<float>(turn);
            // The corners run counter-clockwise, the front face by default, so the whole quad
            // survives the culling. At some angles a corner leaves the view, which clips both
            // pictures alike.
            const float base[4][2] = {{-0.9f, -0.8f}, {0.7f, -0.5f}, {0.9f, 0.9f}, {-0.7f, 0.6f}};
            for (int i = 0; i < 4; ++i) {
                corners[i][0] = base[i][0] * std::cos(angle) - base[i][1] * std::sin(angle);
                corners[i][1] = base[i][0] * std::sin(angle) + base[i][1] * std::cos(angle);
            }
            const std::vector<uint8_t> whole = picture(false);
            // Counts pixels that still have the clear colour. Two blank frames would compare as
            // equal, so at least 41 of the 4096 pixels must have changed before the comparison
            // means anything.
            int grey = 0;
            for (size_t i = 0; i < whole.size(); i += 4)
                grey += whole[i] == 128 && whole[i + 1] == 128 && whole[i + 2] == 128;
            EXPECT_LT(grey, 64 * 64 - 40) << "the picture does not show";
            const std::vector<uint8_t> cut = picture(true);
            // Compares all four channels of every pixel. A difference of one level is let through,
            // because splitting the quad can round the interpolated values differently.
            int differing = 0;
            for (size_t i = 0; i < whole.size(); ++i)
                differing += std::abs(whole[i] - cut[i]) > 1;
            EXPECT_EQ(differing, 0) << "turn " << turn;
        }
    }
}
