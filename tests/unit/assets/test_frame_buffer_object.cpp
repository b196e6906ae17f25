// Framebuffer objects under a real GL context: creation and completeness, the bind stack with
// its error texts, drawing the colour texture, and the "framebuffers" block.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assets/DataFBOPool.h"
#include "assets/Texture.h"
#include "loading/LoadPhases.h"
#include "stage/Screen.h"
#include "support/GpuTestSupport.h"

namespace {

// Asks GL itself what is bound, so the tests don't depend on FBOBindStack's own record. The start
// value of -1 becomes the largest GLuint, so a query that wrote nothing would not pass for
// framebuffer 0.
GLuint boundFramebuffer() {
    GLint value = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &value);
    return static_cast<GLuint>(value);
}

// GL fills the four values in the order x, y, width, height.
std::array<GLint, 4> viewport() {
    std::array<GLint, 4> value{};
    glGetIntegerv(GL_VIEWPORT, value.data());
    return value;
}

} // namespace

class FboGL : public GLTest {};

// Compares each text character for character, so the spelling in the table is part of the
// contract. The last two rows, 0 and 0x1234, are no status codes of the table and must both end in
// the fallback text.
TEST(FboStatus, EveryCodeHasItsText) {
    const std::pair<GLenum, const char*> cases[] = {
        {GL_FRAMEBUFFER_COMPLETE_EXT, "Framebuffer is complete."},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "Framebuffer incomplete attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "Framebuffer missing attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "Framebuffer unsupported dimension."},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "Framebuffer incoplete formats."},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "Framebuffer incomplete draw buffer."},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "Framebuffer incomplete read buffer"},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "Framebuffer unsupported. Try another format."},
        {0, "Unknown framebuffer errror."},
        {0x1234, "Unknown framebuffer errror."},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(FrameBufferObject::statusText(code), text) << code;
}

// The two flags ask for a depth and a stencil buffer. With both set the target has a depth buffer
// and names all three buffers in its text; with neither, depthBuffer stays 0 and only COLOR_BUFFER
// is named. Creation has to bind the new framebuffer to attach things to it, so the test also
// checks that the window's binding is back and that nothing was left on the stack.
TEST_F(FboGL, CreationMakesACompleteTargetAndLeavesTheWindowBound) {
    FrameBufferObject fbo(32, 16, true, true);
    EXPECT_TRUE(fbo.complete);
    EXPECT_EQ(fbo.status, "Framebuffer is complete.");
    EXPECT_NE(fbo.framebuffer, 0u);
    EXPECT_NE(fbo.depthBuffer, 0u);
    ASSERT_NE(fbo.colorTexture, nullptr);
    EXPECT_EQ(fbo.colorTexture->width, 32);
    EXPECT_EQ(fbo.colorTexture->height, 16);
    EXPECT_EQ(boundFramebuffer(), windowFramebuffer);
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_EQ(fbo.toString(), "FrameBufferObject(32,16,COLOR_BUFFER,DEPTH_BUFFER,STENCIL_BUFFER)");

    FrameBufferObject plain(8, 8, false, false);
    EXPECT_EQ(plain.depthBuffer, 0u);
    EXPECT_EQ(plain.toString(), "FrameBufferObject(8,8,COLOR_BUFFER)");
}

TEST_F(FboGL, IncompleteTargetReportsAndIgnoresBind) {
    CoutCapture log;
    // A colour texture without pixels cannot be rendered into.
    FrameBufferObject empty(0, 0, false, false);
    // Failure is reported through complete, status and one log line; the constructor still returns
    // an object that can be called. The 36054 in the log is
    // GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT (0x8CD6) in decimal.
    EXPECT_FALSE(empty.complete);
    EXPECT_EQ(empty.status, "Framebuffer incomplete attachment");
    EXPECT_EQ(log.text(), "FBO Framebuffer incomplete attachment(36054) = false\n");

    // Binding an incomplete target pushes nothing, so drawing goes on into the window. The unbind
    // that follows therefore finds an empty stack and reports underflow, and adds a line with the
    // reason why this target was never pushed.
    empty.bind();
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_EQ(boundFramebuffer(), windowFramebuffer);
    empty.unbind();
    EXPECT_EQ(log.text(),
              "FBO Framebuffer incomplete attachment(36054) = false\n"
              "FBO : *** STACK ERROR : Stack is already empty. Possible underflow ***\n"
              "(FrameBufferObject(0,0,COLOR_BUFFER) is incomplete: Framebuffer incomplete attachment)\n");
    empty.drawTexture(1.0f); // draws nothing, touches nothing
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// Each unbind has to restore both the framebuffer and the viewport of whatever lies below: b goes
// back to a's 32 x 16, and a goes back to the window. The two targets differ in size so that a
// viewport left over from the wrong one shows up.
TEST_F(FboGL, NestedBindsRestoreTheTargetBelowThenTheScreen) {
    FrameBufferObject a(32, 16, false, false);
    FrameBufferObject b(8, 4, true, false);
    CoutCapture log;
    a.bind();
    EXPECT_EQ(boundFramebuffer(), a.framebuffer);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 32, 16}));
    b.bind();
    EXPECT_EQ(boundFramebuffer(), b.framebuffer);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 8, 4}));
    EXPECT_EQ(FBOBindStack::depth(), 2);
    EXPECT_EQ(FBOBindStack::top(), &b);

    b.unbind();
    EXPECT_EQ(boundFramebuffer(), a.framebuffer);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 32, 16}));
    EXPECT_EQ(FBOBindStack::top(), &a);

    // Leaves the identity in the projection and the projection mode selected, so the values
    // checked below can only come from what unbind sets.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    a.unbind();
    EXPECT_EQ(boundFramebuffer(), windowFramebuffer);
    EXPECT_EQ(FBOBindStack::depth(), 0);
    // The 64 x 64 window's letterbox and its frustum come back, with the modelview mode selected.
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 14, 64, 36}));
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // GL stores matrices column by column, so elements 0 and 5 are the x and y scales. The 0.5625
    // is 36 / 64, the height of the letterbox over its width.
    EXPECT_FLOAT_EQ(projection[0], 1.0f);           // 2 near / (right - left)
    EXPECT_FLOAT_EQ(projection[5], 1.0f / 0.5625f); // 2 near / (top - bottom)
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(log.text(), "");
}

// A compatibility layer may draw the window through a framebuffer of its own: creating and
// unbinding targets must come back to that one, not to 0.
TEST_F(FboGL, TheWindowsOwnFramebufferComesBack) {
    FrameBufferObject window(16, 16, false, false);
    // Bound directly with GL, so the bind stack knows nothing of it. The target created next has
    // to ask GL for the current binding in order to find it again.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, window.framebuffer);
    FrameBufferObject target(8, 8, true, false);
    EXPECT_EQ(boundFramebuffer(), window.framebuffer);
    target.bind();
    EXPECT_EQ(boundFramebuffer(), target.framebuffer);
    target.unbind();
    EXPECT_EQ(boundFramebuffer(), window.framebuffer);
    // Puts the real window framebuffer back by hand, as no unbind will do it for a binding made
    // outside the stack.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, windowFramebuffer);
}

TEST_F(FboGL, UnbindingInTheWrongOrderReportsAndKeepsTheStack) {
    FrameBufferObject a(32, 16, false, false);
    FrameBufferObject b(8, 4, true, false);
    a.bind();
    b.bind();
    CoutCapture log;
    // With b on top, unbinding a is refused. The message names the target on top first and the one
    // that asked second, and stack and GL binding stay as they were.
    a.unbind();
    EXPECT_EQ(log.text(), "FBO : *** STACK ERROR : FrameBufferObject(8,4,COLOR_BUFFER,DEPTH_BUFFER) is not "
                          "FrameBufferObject(32,16,COLOR_BUFFER) ***\n");
    EXPECT_EQ(FBOBindStack::depth(), 2);
    EXPECT_EQ(FBOBindStack::top(), &b);
    EXPECT_EQ(boundFramebuffer(), b.framebuffer);
    // In the right order, last bound first, the same two calls empty the stack.
    b.unbind();
    a.unbind();
    EXPECT_EQ(FBOBindStack::depth(), 0);
}

// The same target may be pushed again and again; each bind counts as an entry of its own. Sixteen
// entries are silent, and going beyond them only prints a line: the bind still takes effect.
TEST_F(FboGL, DeepStackWarnsFromTheSeventeenthBind) {
    FrameBufferObject a(4, 4, false, false);
    CoutCapture log;
    for (int i = 0; i < 16; ++i)
        a.bind();
    EXPECT_EQ(log.text(), "");
    a.bind();
    EXPECT_EQ(log.text(), "FBO: Overflow? 17 in stack\n");
    a.bind();
    EXPECT_EQ(log.text(), "FBO: Overflow? 17 in stack\nFBO: Overflow? 18 in stack\n");
    // Drops from 18 to 17 and climbs back to 18. That depth was already reported, so a loop that
    // binds and unbinds at the limit does not flood the log.
    a.unbind();
    a.bind();
    EXPECT_EQ(log.text(), "FBO: Overflow? 17 in stack\nFBO: Overflow? 18 in stack\n") << "said twice";
    EXPECT_EQ(boundFramebuffer(), a.framebuffer);
    // Eighteen entries are left: 16 + 1 + 1 - 1 + 1.
    for (int i = 0; i < 18; ++i)
        a.unbind();
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_EQ(boundFramebuffer(), windowFramebuffer);
}

// For a complete target the underflow line stands alone; the extra line about an incomplete target
// seen above is missing here.
TEST_F(FboGL, UnbindOnAnEmptyStackReportsUnderflow) {
    FrameBufferObject a(4, 4, false, false);
    CoutCapture log;
    a.unbind();
    EXPECT_EQ(log.text(), "FBO : *** STACK ERROR : Stack is already empty. Possible underflow ***\n");
    EXPECT_EQ(FBOBindStack::depth(), 0);
}

// The stack refers to targets it does not own, so a target that dies while bound has to remove its
// own entry. Otherwise top() would point to a dead object.
TEST_F(FboGL, DestroyingABoundTargetTakesItOffTheStack) {
    FrameBufferObject below(4, 4, false, false);
    below.bind();
    // The GL names are copied out because the object that holds them is gone when they are
    // checked.
    GLuint framebuffer = 0, texture = 0;
    {
        FrameBufferObject above(4, 4, true, false);
        framebuffer = above.framebuffer;
        texture = above.colorTexture->id;
        above.bind();
        EXPECT_EQ(FBOBindStack::depth(), 2);
    }
    EXPECT_EQ(FBOBindStack::depth(), 1);
    EXPECT_EQ(FBOBindStack::top(), &below);
    // GL answers false for a deleted name, which proves that the destructor released both the
    // framebuffer and its texture.
    EXPECT_FALSE(glIsFramebufferEXT(framebuffer));
    EXPECT_FALSE(glIsTexture(texture));
    below.unbind();
}

// Fills the target with red and the window with blue, then draws the target's texture at half
// size. Red in the middle shows that the texture holds what was rendered; blue near the corner
// shows that the scale was respected.
TEST_F(FboGL, DrawTextureShowsWhatWasRenderedIntoTheTarget) {
    FrameBufferObject target(16, 16, false, false);
    target.bind();
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    target.unbind();

    // Unbinding left the letterbox as viewport. The whole window is chosen instead, so the drawing
    // is centred on pixel 32, 32.
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // In GL's default texture mode each texel is multiplied by the current colour, so white lets
    // the red through at its full 255.
    glColor4f(1, 1, 1, 1);
    target.drawTexture(0.5f);
    uint8_t centre[4], corner[4];
    GLTestWindow::readPixel(32, 32, centre);
    GLTestWindow::readPixel(2, 2, corner);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[2], 0);
    EXPECT_EQ(corner[0], 0); // half size leaves the edges alone
    EXPECT_EQ(corner[2], 255);
    // Texturing must be off again, or whatever is drawn next without a texture would still sample
    // this one.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The "framebuffers" block.
class FramebufferPhaseGL : public GLTest {
protected:
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before going on.
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        params = std::make_unique<SystemParameters>();
        // createFramebufferPhase takes only the message, so this pointer is how its targets end up
        // in the test's pool.
        CurrentPools::fbos = &pool;
    }
    // Releases the parameters before the base class takes down its own part, the reverse of SetUp.
    void TearDown() override {
        params.reset();
        GLTest::TearDown();
    }
    DataFBOPool pool;
    std::unique_ptr<SystemParameters> params;
};

// The 64 x 64 window's letterbox is 64 x 36: "width" and "height" are the size the show is drawn
// at, which is the letterbox without a stage.
TEST_F(FramebufferPhaseGL, CreatesTargetsInNameOrder) {
    params->block("framebuffers").set("screen", "width, height, COLOR_BUFFER, DEPTH_BUFFER");
    params->block("framebuffers").set("small", "256,256,COLOR_BUFFER");
    std::string message;
    CoutCapture log;
    ASSERT_TRUE(createFramebufferPhase(message)) << message;
    // The log repeats the option text as it was written, while the object's text shows the sizes
    // worked out from it: width and height became 64 and 36.
    EXPECT_EQ(log.text(),
              "[Creating FramebufferObjects]\n"
              "Created 'screen' with options 'width, height, COLOR_BUFFER, DEPTH_BUFFER' : object -> "
              "FrameBufferObject(64,36,COLOR_BUFFER,DEPTH_BUFFER)\n"
              "Created 'small' with options '256,256,COLOR_BUFFER' : object -> "
              "FrameBufferObject(256,256,COLOR_BUFFER)\n");
    ASSERT_TRUE(pool.contains("screen"));
    FrameBufferObject* small = pool.getFBO("small");
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(small->complete);
    EXPECT_FALSE(small->hasDepth);
    EXPECT_EQ(FBOBindStack::depth(), 0);
    EXPECT_EQ(boundFramebuffer(), windowFramebuffer);
    // The phase must hand over with the modelview mode selected, as an unbind does.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

// Sides written as fractions of the stage, rounded to the nearest pixel, at least one; with a
// stage (scale 0.5) the words are the stage's size, 32 x 18.
TEST_F(FramebufferPhaseGL, FractionsOfTheStageFollowItWhenItChangesSize) {
    // Each entry is checked twice, first at the letterbox size and then after followStage, to see
    // which sides move with the stage and which stay fixed.
    struct Entry {
        const char* value;
        int width, height;           // in the letterbox, 64 x 36
        int stageWidth, stageHeight; // in the 32 x 18 stage
    };
    // Rounding shows in the third row: 18 * 3 / 4 = 13.5 becomes 14. In the fourth, 64 / 100 =
    // 0.64 rounds to 1, but 36 / 100 = 0.36 would round to 0 and is raised to 1. A share may
    // exceed the stage, as 64 * 2 / 1 = 128 does, and plain numbers such as 20 or 16 don't change
    // with it.
    const Entry entries[] = {
        {"width, height, COLOR_BUFFER", 64, 36, 32, 18},
        {"width/2, height/2, COLOR_BUFFER", 32, 18, 16, 9},
        {"width * 3/4, height*3/4, COLOR_BUFFER, DEPTH_BUFFER", 48, 27, 24, 14},
        {"width/100, height/100, COLOR_BUFFER", 1, 1, 1, 1},
        {"width*2/1, 20, COLOR_BUFFER", 128, 20, 64, 20},
        {"16, height / 3, COLOR_BUFFER", 16, 12, 16, 6},
    };
    for (size_t i = 0; i < std::size(entries); ++i)
        params->block("framebuffers").set("fb" + std::to_string(i), entries[i].value);
    std::string message;
    {
        CoutCapture log;
        ASSERT_TRUE(createFramebufferPhase(message)) << message;
    }
    // Keeps the addresses from before the resize, to prove later that the pool resized its objects
    // instead of replacing them.
    std::vector<FrameBufferObject*> held;
    for (size_t i = 0; i < std::size(entries); ++i) {
        FrameBufferObject* fbo = pool.getFBO("fb" + std::to_string(i));
        ASSERT_NE(fbo, nullptr);
        EXPECT_EQ(fbo->width, entries[i].width) << entries[i].value;
        EXPECT_EQ(fbo->height, entries[i].height) << entries[i].value;
        held.push_back(fbo);
    }
    // Something drawn at the old size, to be gone after the new one.
    held[2]->bind();
    // held[2] is the entry with a depth buffer, 48 x 27 at this point. The red put in here must
    // not survive the change of size.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    held[2]->unbind();
    // A new size in place: the same objects and GL names, complete, the texture's size with them.
    const GLuint texture = held[2]->colorTexture->id, framebuffer = held[2]->framebuffer,
                 depth = held[2]->depthBuffer;
    // Returns how many targets changed size. Of the six, the one at width/100, height/100 is 1 x 1
    // both before and after, so five are counted.
    EXPECT_EQ(pool.followStage(32, 18), 5);
    for (size_t i = 0; i < std::size(entries); ++i) {
        FrameBufferObject* fbo = pool.getFBO("fb" + std::to_string(i));
        // Callers may hold on to a target's pointer, so the object has to stay the same across a
        // resize.
        ASSERT_EQ(fbo, held[i]);
        EXPECT_TRUE(fbo->complete) << entries[i].value;
        EXPECT_EQ(fbo->width, entries[i].stageWidth) << entries[i].value;
        EXPECT_EQ(fbo->height, entries[i].stageHeight) << entries[i].value;
        EXPECT_EQ(fbo->colorTexture->width, entries[i].stageWidth) << entries[i].value;
    }
    // The texture, framebuffer and depth buffer keep their GL names; only their storage is new.
    // Code that remembered an id can go on using it.
    EXPECT_EQ(held[2]->colorTexture->id, texture);
    EXPECT_EQ(held[2]->framebuffer, framebuffer);
    EXPECT_EQ(held[2]->depthBuffer, depth);
    EXPECT_EQ(boundFramebuffer(), windowFramebuffer);
    // Asking for the size already in place changes nothing, so the call can be repeated without
    // wiping what was drawn.
    EXPECT_EQ(pool.followStage(32, 18), 0);

    // Bound at its new size it starts black; drawn into, read back at that size.
    FrameBufferObject& target = *held[2];
    target.bind();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 24, 14}));
    // Starts at 9 so that a read which writes nothing cannot be mistaken for black.
    uint8_t cleared[4] = {9, 9, 9, 9};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, cleared);
    EXPECT_EQ(cleared[0], 0);
    EXPECT_EQ(cleared[3], 0);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    uint8_t corner[4] = {};
    // Pixel 23, 13 is the last one of a 24 x 14 target, so green here shows that the new storage
    // reaches the far corner.
    glReadPixels(23, 13, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[1], 255);
    target.unbind();
    // Asks GL for the width of the texture's storage, as the width field alone could be right
    // while the storage kept its old size.
    GLint textureWidth = 0;
    glBindTexture(GL_TEXTURE_2D, target.colorTexture->id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(textureWidth, 24);

    // With a stage the words mean the stage: a new phase at scale 0.5 makes them at its size.
    settings.renderScale = 0.5f;
    // An empty pool makes the phase create every target again. At scale 0.5 the stage is 32 x 18,
    // so fb1, half of each side, becomes 16 x 9.
    DataFBOPool staged;
    CurrentPools::fbos = &staged;
    {
        CoutCapture log;
        ASSERT_TRUE(createFramebufferPhase(message)) << message;
    }
    EXPECT_EQ(staged.getFBO("fb1")->width, 16);
    EXPECT_EQ(staged.getFBO("fb1")->height, 9);
    // The staged pool ends with this test, so the global pointer must not be left on it.
    CurrentPools::fbos = &pool;
    // GL keeps an error until it is asked for, so this one check covers the calls made since the
    // last query.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One faulty entry of the block with the complete message it must produce.
struct BlockError {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    const char* value;
    const char* message;
};

// The parameter comes in through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class FramebufferBlockError : public FramebufferPhaseGL, public ::testing::WithParamInterface<BlockError> {};

// Beyond the message, a refused entry must leave no target behind in the pool.
TEST_P(FramebufferBlockError, FailsWithTheExactText) {
    params->block("framebuffers").set("fb", GetParam().value);
    std::string message;
    CoutCapture log;
    EXPECT_FALSE(createFramebufferPhase(message));
    EXPECT_EQ(message, GetParam().message);
    EXPECT_FALSE(pool.contains("fb"));
}

// Blank pieces are dropped before counting, so "256,,, ,COLOR_BUFFER" has two pieces and fails as
// too short. A side that starts with its own word gets the fraction message when the rest is
// wrong; anything else, including the other side's word, gets the whole number message. Both
// fraction numbers run from 1 to 100, and "1 2" is refused instead of being read as 12. The buffer
// words have fixed places, so STENCIL_BUFFER cannot come fourth without DEPTH_BUFFER. The function
// at the end names each test by its label.
INSTANTIATE_TEST_SUITE_P(
    Syntax, FramebufferBlockError,
    ::testing::Values(
        BlockError{"two_pieces", "256, 256",
                   "Wrong number of parameters in framebuffer block\nFramebuffer: fb\ndefined as : 256, 256\n"
                   "Valid syntax: width, height, COLOR_BUFFER [,DEPTH_BUFFER][,STENCIL_BUFFER]"},
        BlockError{"six_pieces", "1,2,COLOR_BUFFER,DEPTH_BUFFER,STENCIL_BUFFER,X",
                   "Wrong number of parameters in framebuffer block\nFramebuffer: fb\n"
                   "defined as : 1,2,COLOR_BUFFER,DEPTH_BUFFER,STENCIL_BUFFER,X\n"
                   "Valid syntax: width, height, COLOR_BUFFER [,DEPTH_BUFFER][,STENCIL_BUFFER]"},
        BlockError{
            "blank_pieces_dropped", "256,,, ,COLOR_BUFFER",
            "Wrong number of parameters in framebuffer block\nFramebuffer: fb\ndefined as : 256,,, "
            ",COLOR_BUFFER\nValid syntax: width, height, COLOR_BUFFER [,DEPTH_BUFFER][,STENCIL_BUFFER]"},
        BlockError{"bad_width", "wide, 256, COLOR_BUFFER",
                   "Frambuffer width is not an int\nFBO: fb\nvalue : wide\nValid syntax: 'width' or unsinged "
                   "integer"},
        BlockError{"height_word_as_width", "height, 256, COLOR_BUFFER",
                   "Frambuffer width is not an int\nFBO: fb\nvalue : height\n"
                   "Valid syntax: 'width' or unsinged integer"},
        BlockError{"bad_height", "256, 1.5, COLOR_BUFFER",
                   "Frambuffer height is not an int\nFBO: fb\nvalue : 1.5\n"
                   "Valid syntax: 'height' or unsinged integer"},
        BlockError{"width_fraction_of_nothing", "width/, 256, COLOR_BUFFER",
                   "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : width/\n"
                   "Valid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"width_over_zero", "width/0, 256, COLOR_BUFFER",
                   "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : width/0\n"
                   "Valid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"width_times_without_over", "width*3, 256, COLOR_BUFFER",
                   "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : width*3\n"
                   "Valid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"height_decimal", "256, height*0.5/1, COLOR_BUFFER",
                   "Framebuffer height is not a fraction of the stage height\nFBO: fb\nvalue : "
                   "height*0.5/1\nValid syntax: 'height/D' or 'height*N/D', N and D whole numbers from 1 "
                   "to 100"},
        BlockError{"height_over_too_much", "256, height/101, COLOR_BUFFER",
                   "Framebuffer height is not a fraction of the stage height\nFBO: fb\nvalue : "
                   "height/101\nValid syntax: 'height/D' or 'height*N/D', N and D whole numbers from 1 "
                   "to 100"},
        BlockError{"height_twice_over", "256, height/2/2, COLOR_BUFFER",
                   "Framebuffer height is not a fraction of the stage height\nFBO: fb\nvalue : "
                   "height/2/2\nValid syntax: 'height/D' or 'height*N/D', N and D whole numbers from 1 "
                   "to 100"},
        BlockError{"width_number_with_a_blank_inside", "width*1 2/3, 256, COLOR_BUFFER",
                   "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : width*1 2/3\n"
                   "Valid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"height_over_a_number_with_a_blank_inside", "256, height / 1 0, COLOR_BUFFER",
                   "Framebuffer height is not a fraction of the stage height\nFBO: fb\nvalue : height / 1 0\n"
                   "Valid syntax: 'height/D' or 'height*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"width_times_zero", "width*0/1, 256, COLOR_BUFFER",
                   "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : width*0/1\n"
                   "Valid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"width_times_too_much", "width*101/1, 256, COLOR_BUFFER",
                   "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : width*101/1\n"
                   "Valid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"width_twice_over", "width * 1 / 2 / 3, 256, COLOR_BUFFER",
                   "Framebuffer width is not a fraction of the stage width\nFBO: fb\nvalue : width * 1 / 2 / "
                   "3\nValid syntax: 'width/D' or 'width*N/D', N and D whole numbers from 1 to 100"},
        BlockError{"share_without_its_word", "*1/2, 256, COLOR_BUFFER",
                   "Frambuffer width is not an int\nFBO: fb\nvalue : *1/2\n"
                   "Valid syntax: 'width' or unsinged integer"},
        BlockError{"height_fraction_as_width", "height/2, 256, COLOR_BUFFER",
                   "Frambuffer width is not an int\nFBO: fb\nvalue : height/2\n"
                   "Valid syntax: 'width' or unsinged integer"},
        BlockError{
            "bad_colour", "256, 256, COLOUR_BUFFER",
            "Wrong parameter for framebuffer 'fb'\nvalue: 'COLOUR_BUFFER'\nexpected : 'COLOR_BUFFER'\n"},
        BlockError{
            "stencil_as_fourth", "256, 256, COLOR_BUFFER, STENCIL_BUFFER",
            "Wrong parameter for framebuffer 'fb'\nvalue: 'STENCIL_BUFFER'\nexpected : 'DEPTH_BUFFER'\n"},
        BlockError{"bad_fifth", "256, 256, COLOR_BUFFER, DEPTH_BUFFER, STENCIL",
                   "Wrong parameter for framebuffer 'fb'\nvalue: 'STENCIL'\nexpected : 'STENCIL_BUFFER'\n"}),
    [](const ::testing::TestParamInfo<BlockError>& info) { return std::string(info.param.label); });

// Blanks around the signs are taken; the numbers between them are whole.
TEST_F(FramebufferPhaseGL, BlanksAroundTheSignsAreAllowed) {
    // With the 64 x 36 letterbox this gives 64 * 3 / 4 = 48 and 36 / 2 = 18, the same as without
    // the blanks.
    params->block("framebuffers").set("fb", "width *3 /  4 , height/ 2, COLOR_BUFFER");
    std::string message;
    CoutCapture log;
    ASSERT_TRUE(createFramebufferPhase(message)) << message;
    EXPECT_EQ(pool.getFBO("fb")->width, 48);
    EXPECT_EQ(pool.getFBO("fb")->height, 18);
}

// A share the renderer cannot have at the size the show starts at stops the start-up with its
// numbers; one that a larger stage pushes beyond it later is held at the renderer's largest side,
// said once, never made unusable.
TEST_F(FramebufferPhaseGL, ASideBeyondTheRendererIsRefusedAtTheStartAndHeldLater) {
    // The limit depends on the renderer, so it is asked for and built into the expected texts. The
    // numbers below need it to lie between 6400, which must still work, and 128000, which must
    // not.
    const int limit = FrameBufferObject::largestSide();
    ASSERT_GT(limit, 0);
    params->block("framebuffers").set("wide", "width*100/1, 16, COLOR_BUFFER");
    std::string message;
    CoutCapture log;
    // 1280 x 720 is 16:9 already, so the letterbox fills the window and the width asked for is
    // 1280 * 100 / 1 = 128000. The letterbox has to be computed again after the size changes,
    // because the phase works from it.
    settings.width = 1280;
    settings.height = 720;
    Screen::computeLetterbox(settings);
    EXPECT_FALSE(createFramebufferPhase(message));
    EXPECT_EQ(message, "Framebuffer width is too large for the renderer\nFBO: wide\nvalue : width*100/1, "
                       "128000 pixels with the show drawn at 1280x720\nValid size: at most " +
                           std::to_string(limit) + " pixels a side here");
    EXPECT_FALSE(pool.contains("wide"));

    // Back at 64 x 64 the same entry gives 64 * 100 / 1 = 6400, and the phase can be run again
    // after its failure.
    settings.width = 64;
    settings.height = 64;
    Screen::computeLetterbox(settings);
    ASSERT_TRUE(createFramebufferPhase(message)) << message;
    FrameBufferObject* wide = pool.getFBO("wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->width, 6400);
    // The width goes from 6400 to the limit, so one target has changed.
    EXPECT_EQ(pool.followStage(1280, 720), 1);
    // Now 256000 would be wanted, but the target already stands at the limit, so nothing changes
    // and no second warning is due.
    EXPECT_EQ(pool.followStage(2560, 1440), 0);
    EXPECT_EQ(wide->width, limit);
    EXPECT_EQ(wide->height, 16);
    // Held at the limit, the target is still complete and can be drawn into.
    EXPECT_TRUE(wide->complete);
    // The warning gives the size that was wanted and the size in use. The height is a plain 16 in
    // both, as only the width follows the stage.
    const std::string warning =
        "Warning : framebuffer 'wide' would be 128000x16 with the show drawn at 1280x720, "
        "beyond the renderer's largest side of " +
        std::to_string(limit) + " pixels; it is held at " + std::to_string(limit) + "x16\n";
    const std::string text = log.text();
    // Searched for rather than compared, since the log also holds the lines printed by the phase.
    const size_t at = text.find(warning);
    EXPECT_NE(at, std::string::npos) << text;
    // Looks only for the start of the warning, so a second one with other numbers, such as 256000,
    // would be found as well.
    EXPECT_EQ(text.find("Warning : framebuffer 'wide'", at + 1), std::string::npos) << text;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Entry b has a single piece and fails. The phase returns at once, so c is not created, while a
// stays in the pool: nothing is rolled back.
TEST_F(FramebufferPhaseGL, AnErrorStopsLaterEntriesButKeepsEarlierOnes) {
    params->block("framebuffers").set("a", "16,16,COLOR_BUFFER");
    params->block("framebuffers").set("b", "16");
    params->block("framebuffers").set("c", "16,16,COLOR_BUFFER");
    std::string message;
    CoutCapture log;
    EXPECT_FALSE(createFramebufferPhase(message));
    EXPECT_TRUE(pool.contains("a"));
    EXPECT_FALSE(pool.contains("c"));
}
