// Shaders under a real GL context: compile and link errors reach the phase's message, the
// uniform setters and their messages, resetShaderState, the sampler binders.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "assets/DataShaderPool.h"
#include "assets/Texture.h"
#include "base/RepeatedLog.h"
#include "loading/LoadPhases.h"
#include "support/GpuTestSupport.h"

namespace {

// Every uniform in these two sources affects the output. An unused one could be removed by the
// GLSL compiler, and setting it would then be reported as a missing name.
const char* const vertexSource =
    "uniform float scale;\n"
    "void main() { gl_Position = ftransform() * scale; gl_TexCoord[0] = gl_MultiTexCoord0; }\n";
const char* const fragmentSource = "uniform vec3 tint;\n"
                                   "uniform vec4 glow;\n"
                                   "uniform sampler2D base;\n"
                                   "uniform sampler2D overlay;\n"
                                   "void main() { gl_FragColor = texture2D(base, gl_TexCoord[0].st) * glow\n"
                                   "    + texture2D(overlay, gl_TexCoord[0].st) + vec4(tint, 0.0); }\n";
// Fails in either stage, since it does not even parse.
const char* const brokenSource = "void main() { this is not glsl; }\n";
// Compiles, but has no main, so the program cannot link.
const char* const noMainSource = "float unused() { return 1.0; }\n";

class ShaderGL : public GLTest {
protected:
    // Uses EXPECT because the ASSERT macros need a function that returns void. The shader is
    // returned even when a step failed, with the driver's log already in the test output.
    std::unique_ptr<Shader> linkedShader() {
        auto shader = std::make_unique<Shader>();
        EXPECT_TRUE(shader->compileVertexShader(vertexSource)) << shader->log;
        EXPECT_TRUE(shader->compileFragmentShader(fragmentSource)) << shader->log;
        EXPECT_TRUE(shader->link()) << shader->log;
        return shader;
    }
};

} // namespace

TEST_F(ShaderGL, CompilesAndLinksAPair) {
    std::unique_ptr<Shader> shader = linkedShader();
    EXPECT_TRUE(shader->ok);
    // Success must leave the log empty, so a caller can take any text in it as a failure.
    EXPECT_EQ(shader->log, "");
    EXPECT_TRUE(glIsProgram(shader->program));
    EXPECT_EQ(shader->vertexSource, vertexSource);
    EXPECT_EQ(shader->fragmentSource, fragmentSource);
    // The program and shader names are handed out by the driver, so the expected text is put
    // together from the shader itself.
    EXPECT_EQ(shader->toString(),
              "Shader(vshader size = " + std::to_string(std::string(vertexSource).size()) +
                  ", fragshader size = " + std::to_string(std::string(fragmentSource).size()) + ", pref=" +
                  std::to_string(shader->program) + ", vref=" + std::to_string(shader->vertexShader) +
                  ", fref=" + std::to_string(shader->fragmentShader) + ")");
}

// The text of the log differs between drivers, so the test only asks that there is some.
TEST_F(ShaderGL, CompileAndLinkErrorsKeepTheDriverLog) {
    Shader badVertex;
    EXPECT_FALSE(badVertex.compileVertexShader(brokenSource));
    EXPECT_FALSE(badVertex.ok);
    EXPECT_FALSE(badVertex.log.empty());

    Shader badFragment;
    // A working vertex shader goes first, so the failure can only come from the fragment stage.
    EXPECT_TRUE(badFragment.compileVertexShader(vertexSource));
    EXPECT_FALSE(badFragment.compileFragmentShader(brokenSource));
    EXPECT_FALSE(badFragment.ok);
    EXPECT_FALSE(badFragment.log.empty());

    Shader badLink;
    // Each stage compiles by itself here, and the missing main is noticed only when the two are
    // linked.
    EXPECT_TRUE(badLink.compileVertexShader(noMainSource));
    EXPECT_TRUE(badLink.compileFragmentShader(fragmentSource));
    EXPECT_FALSE(badLink.link());
    EXPECT_FALSE(badLink.ok);
    EXPECT_FALSE(badLink.log.empty());
}

TEST_F(ShaderGL, DestructionDeletesProgramAndShaders) {
    // The names are copied out, because the shader that holds them is destroyed at the end of the
    // block. GL may hand out 0 for none of them, so the checks after it are about real names.
    GLuint program = 0, vertex = 0, fragment = 0;
    {
        std::unique_ptr<Shader> shader = linkedShader();
        program = shader->program;
        vertex = shader->vertexShader;
        fragment = shader->fragmentShader;
    }
    // GL keeps a shader alive as long as it is attached to a program, so all three names are gone
    // only if the program was really deleted too.
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_FALSE(glIsShader(vertex));
    EXPECT_FALSE(glIsShader(fragment));
}

TEST_F(ShaderGL, UniformSettersSetValuesAndReportMissingNames) {
    std::unique_ptr<Shader> shader = linkedShader();
    // The glUniform calls act on the program in use, so it has to be made current before the
    // setters are called.
    glUseProgram(shader->program);
    {
        // Captured in a block of its own, so the silence of the successful calls is checked apart
        // from the messages further down.
        CoutCapture log;
        shader->setUniform1f("scale", 0.5f);
        shader->setUniform3f("tint", 0.1f, 0.2f, 0.3f);
        shader->setUniform4f("glow", 1.0f, 2.0f, 3.0f, 4.0f);
        EXPECT_EQ(log.text(), "");
    }
    // Big enough for the largest uniform read here, a vec4; each query writes as many floats as
    // its uniform has. The values are read back from the program, not from the Shader object.
    GLfloat values[4] = {};
    glGetUniformfv(shader->program, glGetUniformLocation(shader->program, "scale"), values);
    EXPECT_FLOAT_EQ(values[0], 0.5f);
    glGetUniformfv(shader->program, glGetUniformLocation(shader->program, "tint"), values);
    EXPECT_FLOAT_EQ(values[2], 0.3f);
    glGetUniformfv(shader->program, glGetUniformLocation(shader->program, "glow"), values);
    EXPECT_FLOAT_EQ(values[0], 1.0f);
    EXPECT_FLOAT_EQ(values[3], 4.0f);

    CoutCapture log;
    shader->setUniform1f("missing", 1.0f);
    shader->setUniform3f("missing", 1.0f, 2.0f, 3.0f);
    shader->setUniform4f("missing", 1.0f, 2.0f, 3.0f, 4.0f);
    shader->setUniform1f("missing", 1.0f);
    // Once, though it would come every frame; the shutdown report counts the repeat.
    EXPECT_EQ(log.text(), "Error: Uniform variable 'missing' not found!\n");
    EXPECT_NE(RepeatedLog::summary().find("1 more times: Error: Uniform variable 'missing' not found!"),
              std::string::npos);
    // Leaves no program in use, so the shader can be deleted at once when the test ends.
    glUseProgram(0);
}

TEST_F(ShaderGL, SamplerBindersUseUnitsZeroAndOne) {
    std::unique_ptr<Shader> shader = linkedShader();
    std::unique_ptr<Texture> first = createRenderTexture(4, 4);
    std::unique_ptr<Texture> second = createRenderTexture(4, 4);
    glUseProgram(shader->program);
    // Unit 1 is bound first and unit 0 last, so unit 0 should be the active one when the test asks
    // for it below.
    second->bindSampler1(shader.get(), "overlay");
    first->bindSampler0(shader.get(), "base");

    GLint value = -1;
    // A sampler uniform holds the number of a texture unit and not a texture name, hence 0 and 1.
    glGetUniformiv(shader->program, glGetUniformLocation(shader->program, "base"), &value);
    EXPECT_EQ(value, 0);
    glGetUniformiv(shader->program, glGetUniformLocation(shader->program, "overlay"), &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), first->id);
    // Bindings and the GL_TEXTURE_2D switch belong to the active unit, so unit 1 has to be
    // selected before they can be read. It is still active when resetShaderState is called, which
    // therefore has to go back to unit 0 itself.
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), second->id);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    resetShaderState();
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The reset has to turn texturing off on both units, so the second one is selected and checked
    // as well.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // Puts back the unit that the other code expects to be active.
    glActiveTexture(GL_TEXTURE0);
}

// The shader phase reading pairs from a folder.
class ShaderPhaseGL : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before going on.
        if (IsSkipped())
            return;
        params = std::make_unique<SystemParameters>();
        // The phase takes nothing but the message, so the folder comes from the "paths" block, and
        // the pool it fills is reached through CurrentPools. Each test points that at the pool of
        // its own fixture.
        params->block("paths").set("shaders", dir.prefix());
        CurrentPools::shaders = &pool;
    }
    // The parameters are released before the base fixture takes down its part.
    void TearDown() override {
        params.reset();
        GLTest::TearDown();
    }

    TempDir dir;
    DataShaderPool pool;
    std::unique_ptr<SystemParameters> params;
};

TEST_F(ShaderPhaseGL, LoadsEachPairUnderItsScriptName) {
    dir.write("blur.vert", vertexSource);
    dir.write("blur.frag", fragmentSource);
    // The key is the name used in the pool and the value is the base name of the two files. Two
    // keys share one pair here, which must give two entries.
    params->block("shaders").set("glow", "blur");
    params->block("shaders").set("a", "blur");
    std::string message;
    CoutCapture log;
    ASSERT_TRUE(loadShaderPhase(message)) << message;
    ASSERT_TRUE(pool.contains("glow"));
    ASSERT_TRUE(pool.contains("a"));
    EXPECT_EQ(pool.size(), 2);
    // The names were set as glow and then a, but are loaded in alphabetical order. The text of
    // each shader holds GL names, so it is taken from the pool after loading.
    EXPECT_EQ(log.text(),
              "[Loading Shaders]\nShader path = " + dir.prefix() +
                  "\nLoading shader a = blur\nAdding shader 'a' = " + pool.getShader("a")->toString() +
                  "\nLoading shader glow = blur\nAdding shader 'glow' = " +
                  pool.getShader("glow")->toString() + "\n");
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, 0);
    // The file name is no key of the pool.
    EXPECT_EQ(pool.getShader("blur"), nullptr);
}

// One way for the phase to fail. When endsWithDriverLog is false, messageStart is the complete
// message; otherwise text from the driver must follow it.
struct PhaseFailure {
    const char* label;
    const char* vertex;   // null: no .vert file
    const char* fragment; // null: no .frag file
    const char* messageStart;
    bool endsWithDriverLog;
};

// The fixture already derives from the gtest base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class ShaderPhaseFailure : public ShaderPhaseGL, public ::testing::WithParamInterface<PhaseFailure> {};

TEST_P(ShaderPhaseFailure, StopsWithTheMessage) {
    const PhaseFailure& c = GetParam();
    if (c.vertex)
        dir.write("fx.vert", c.vertex);
    if (c.fragment)
        dir.write("fx.frag", c.fragment);
    params->block("shaders").set("effect", "fx");
    std::string message;
    CoutCapture log;
    EXPECT_FALSE(loadShaderPhase(message));
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
    // The search begins behind the expected prefix, so the word has to come from the driver's own
    // text.
    if (c.endsWithDriverLog)
        EXPECT_NE(message.find("error", std::string(c.messageStart).size()), std::string::npos)
            << "the driver's log is missing: " << message;
    else
        EXPECT_EQ(message, c.messageStart);
    EXPECT_FALSE(pool.contains("effect"));
}

// Each case breaks a single thing and keeps the rest valid, so the message can be traced to that
// step. Compile errors name the file with its ending, while the link error names only the pair,
// "fx", because it belongs to both files.
INSTANTIATE_TEST_SUITE_P(
    Failures, ShaderPhaseFailure,
    ::testing::Values(
        PhaseFailure{"missing_vert", nullptr, fragmentSource, "Vertex shader 'fx.vert' not found", false},
        PhaseFailure{"vertex_error", brokenSource, fragmentSource,
                     "Error while compiling vertex shader\nShader: fx.vert\n", true},
        PhaseFailure{"missing_frag", vertexSource, nullptr, "Fragement shader 'fx.frag' not found", false},
        PhaseFailure{"fragment_error", vertexSource, brokenSource,
                     "Error while compiling fragment shader\nShader: fx.frag\n", true},
        PhaseFailure{"link_error", noMainSource, fragmentSource,
                     "Error while linking shader pair\nShader: fx\n", true}),
    [](const ::testing::TestParamInfo<PhaseFailure>& info) { return std::string(info.param.label); });
