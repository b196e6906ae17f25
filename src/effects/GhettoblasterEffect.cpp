/*
 * Draws a boombox scene: the box with moving speaker cones, the ground, a panel with an LED meter
 * and scrolling dot text, a cassette, and a TV that shows a framebuffer's picture. init takes the
 * pooled resources once and reports what is absent; the drawing methods then skip whatever is
 * null. draw moves the camera and the text scroll on, applies camera and light, queries the
 * spectrum and then draws the parts in a fixed order, while advanceTo does the moving alone. The
 * parts share the modelview stack, and drawPanel leaves a matrix on it that drawCassette takes
 * off.
 */
#include "effects/GhettoblasterEffect.h"

#include <GL/glew.h>

#include <cmath>
#include <iostream>

#include "assets/Binary.h"
#include "assets/Camera.h"
#include "assets/FrameBufferObject.h"
#include "assets/Object3D.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"
#include "stage/DefaultLight.h"

namespace {

constexpr int greetsRows = 8;
constexpr int greetsColumns = 120;
// One bitmap row is 1820 RGB pixels: 120 dots of 3 values, then 5100 more.
constexpr int greetsRowSkip = 5100;
// Offsets stay below this, so a row's window never runs into the next row: the last one starts at
// 5099 and its last dot reads value 5456 of the row's 5460.
constexpr int greetsScrollEnd = 5100;
// The scroll's step, in values, of a frame at 60 frames/s (a third of its 16 or 17 ms, truncated).
constexpr float greetsPerFrame = 5.0f;
// The largest index a frame reads is 5099 + 7 * 5460 + 119 * 3.
constexpr int greetsNeeded = 43677;

// A square of the glow sprite with its lower left corner at (x, y), texture turned as the
// LEDs have it.
void glowQuad(float x, float y, float size) {
    // The corners run counterclockwise, which keeps the square visible with the face culling that
    // draw enables. The caller supplies the glBegin and glEnd around it.
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x, y + size, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x, y, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x + size, y, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x + size, y + size, 0.0f);
}

} // namespace

std::unique_ptr<Effect> GhettoblasterEffect::clone() const {
    return std::make_unique<GhettoblasterEffect>();
}

// Moves the shared camera, so whatever else looks through it is affected too. The text scroll is
// not touched.
void GhettoblasterEffect::reset() {
    meter.clear();
    Camera::shared.position = {0.0f, 25.0f, 300.0f};
}

void GhettoblasterEffect::init() {
    reset();
    meter.allocate();
    // Before the mesh lookup below, which needs the boombox object.
    takeResources();
    camera.init("ghetto1anim");

    // The names and the members are paired by index, so both lists have to keep the same order.
    const char* meshNames[] = {"BassSphereRight", "BassElementRight", "BassSphereLeft", "BassElementLeft"};
    Mesh** meshes[] = {&bassSphereRight, &bassElementRight, &bassSphereLeft, &bassElementLeft};
    for (int i = 0; i < 4; ++i) {
        *meshes[i] = boomboxObject ? boomboxObject->findMesh(meshNames[i]) : nullptr;
        // Hidden in the object because drawSpeakers draws these four itself, which lets it shift
        // the spheres apart from the box.
        if (*meshes[i])
            (*meshes[i])->visible = false;
        else if (boomboxObject)
            report(std::string("mesh '") + meshNames[i] + "' not found in the boombox object");
    }
}

void GhettoblasterEffect::report(const std::string& what) {
    std::cout << logPrefix("GhettoblasterEffect") << what << ", it is not drawn" << std::endl;
}

void GhettoblasterEffect::takeResources() {
    // Each key names the parameter that holds the object's name, paired with the member that
    // receives the pointer; an unknown name leaves that member null.
    for (auto [key, object] : {std::pair{"ghettoobj", &boomboxObject}, std::pair{"tvobj", &tvObject}}) {
        const std::string objectName = parameter(key);
        *object = Pooled::object(objectName);
        // This changes the pooled object itself, so every user of the same object sees the full
        // ambient.
        if (*object)
            (*object)->material->ambient = {1.0f, 1.0f, 1.0f};
        else
            report("object '" + objectName + "' not found");
    }

    for (auto [key, shader] : {std::pair{"bass_shader", &bassShader}, std::pair{"box_shader", &boxShader}}) {
        const std::string shaderName = parameter(key);
        *shader = Pooled::shader(shaderName);
        if (!*shader)
            report("shader '" + shaderName + "' not found");
    }

    // Looks up the texture named by the parameter and reports a missing one, but still returns
    // null, so each user has to check.
    auto texture = [&](const char* key) {
        const std::string textureName = parameter(key);
        Texture* found = Pooled::texture(textureName);
        if (!found)
            report("texture '" + textureName + "' not found");
        return found;
    };
    groundTexture = texture("ground_texture1");
    const char* tapes[] = {"tape1", "tape2", "tape3", "tape4"};
    for (int i = 0; i < 4; ++i) {
        tapeTextures[static_cast<size_t>(i)] = texture(tapes[i]);
        if (tapeTextures[static_cast<size_t>(i)])
            tapeTextures[static_cast<size_t>(i)]->wrap = GL_CLAMP_TO_EDGE;
    }
    glowTexture = texture("glow");

    const std::string mapName = parameter("greets_map");
    greetsMap = Pooled::binary(mapName);
    greetsValues = greetsMap ? greetsMap->asFloats(greetsNeeded) : nullptr;
    // The number of values greetsDotLit may read: never more than a frame can need, and 0 without
    // a bitmap.
    greetsSize = greetsMap ? std::min(greetsMap->size(), greetsNeeded) : 0;
    if (!greetsMap)
        report("blob '" + mapName + "' not found");
    else if (greetsSize < greetsNeeded)
        // A short bitmap is read only as far as it goes; the rest of the dots stay dim.
        std::cout << logPrefix("GhettoblasterEffect") << "blob '" << mapName << "' holds " << greetsSize
                  << " values, fewer than " << greetsNeeded << ", the dots beyond it stay dim" << std::endl;

    // The pool reports a name it does not hold.
    screenBuffer = Pooled::reportedFramebuffer(parameter("trans_buffer"));
    if (!screenBuffer)
        report("framebuffer '" + parameter("trans_buffer") + "' not found");
}

void GhettoblasterEffect::callMethod(std::string method, ParameterGroup* group) {
    // The camera flight gets every call first; what it accepts goes no further.
    if (camera.callMethod(method, group))
        return;
    if (method == "showGreets") {
        // The offset is kept, so a text stopped by "noShowGreets" goes on where it stopped unless
        // "resetGreets" comes in between.
        showGreets = true;
        greetsShownAt = methodTime;
        greetsFirstFrame = true;
    } else if (method == "noShowGreets") {
        showGreets = false;
    } else if (method == "resetGreets") {
        greetsOffset = 0;
        greetsScroll = 0.0f;
    } else if (method == "setCasetteLocation" && group) {
        cassettePosition = {toFloat(group->get("p2")), toFloat(group->get("p3")), toFloat(group->get("p4"))};
    } else if (method == "setPanelLocation" && group) {
        panelPosition = {toFloat(group->get("p2")), toFloat(group->get("p3")), toFloat(group->get("p4"))};
    }
}

// Four pictures of 100 ms each, counted down from 3 to 0 and then over again. At 1250 ms the
// remainder is 50, which gives picture 3; at 1550 ms it is 350, which gives picture 0.
int GhettoblasterEffect::tapeFrame(uint32_t t) {
    const uint32_t m = t % 400;
    if (m < 100)
        return 3;
    if (m < 200)
        return 2;
    if (m < 300)
        return 1;
    return 0;
}

bool GhettoblasterEffect::greetsDotLit(int row, int column) const {
    if (!showGreets || !greetsValues)
        return false;
    // The offset counts values, not pixels, so a window may begin inside a pixel. With offset 30,
    // row 2 and column 4 the index is 30 + 2 * 5460 + 12 = 10962. A dot is lit where the bitmap
    // holds exactly 0.
    const int index = greetsOffset + row * (greetsColumns * 3 + greetsRowSkip) + column * 3;
    return index >= 0 && index < greetsSize && greetsValues[index] == 0.0f;
}

void GhettoblasterEffect::advanceGreets(uint32_t time, float dt) {
    if (!showGreets)
        return;
    // The first frame of a scroll shows where it starts, moved on only by the time since it was
    // asked for: each frame then shows the scroll at its own time, whatever the frame rate.
    if (greetsFirstFrame) {
        greetsFirstFrame = false;
        // Unsigned: a time before the request wraps to a huge number, which the next line turns
        // into a step of 0, just as it does for a gap of more than a second.
        const uint32_t since = time - greetsShownAt;
        dt = since <= 1000u ? static_cast<float>(since) : 0.0f;
    }
    // The exact position is kept beside the offset it rounds to, so that no fraction of a step is
    // lost; an offset set from outside ("resetGreets") moves it too.
    if (std::lround(greetsScroll) != greetsOffset)
        greetsScroll = static_cast<float>(greetsOffset);
    greetsScroll += perFrame(greetsPerFrame, dt);
    // A position of 12.4 gives offset 12. The next frame finds that 12.4 still rounds to 12 and
    // goes on from 12.4, so the 0.4 is kept.
    greetsOffset = static_cast<int>(std::lround(greetsScroll));
    // At the end the text switches itself off and rewinds, so the next "showGreets" begins at the
    // start. At 5 values per frame and 60 frames/s that takes 1020 frames, about 17 seconds.
    if (greetsOffset >= greetsScrollEnd) {
        greetsOffset = 0;
        greetsScroll = 0.0f;
        showGreets = false;
    }
}

// All or nothing: with a single mesh absent, drawSpeakers draws none of the four.
bool GhettoblasterEffect::speakersFound() const {
    return bassSphereRight && bassElementRight && bassSphereLeft && bassElementLeft;
}

// Call it with the shader's program in use, as the callers here do, because OpenGL sets plain
// uniforms on the current program.
void GhettoblasterEffect::setLighting(Shader& shader, const float ambient[4], const float diffuse[4],
                                      const float specular[4]) const {
    const std::array<float, 3>& eye = Camera::shared.position;
    // Follows the camera with x and y negated: the eye at (0, 25, 300) puts the light at (0, -26,
    // 300).
    shader.setUniform3f("LightPosition", -eye[0], -eye[1] - 1.0f, eye[2]);
    shader.setUniform3f("EyePosition", eye[0], eye[1], eye[2]);
    shader.setUniform4f("Ambient", ambient[0], ambient[1], ambient[2], ambient[3]);
    shader.setUniform4f("Diffuse", diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    shader.setUniform4f("Specular", specular[0], specular[1], specular[2], specular[3]);
    shader.setUniform1f("SpecularPower", 10.0f);
}

// A square of 500 by 500 units at height 0, wound so that its front faces up; with culling on it
// is not seen from below.
void GhettoblasterEffect::drawGround() {
    if (!boxShader || !groundTexture)
        return;
    static const float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const float diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    static const float specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glUseProgram(boxShader->program);
    setLighting(*boxShader, ambient, diffuse, specular);
    // After glUseProgram, since the texture is bound for a sampler of that shader.
    groundTexture->bindSampler0(boxShader, "texture");
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-250.0f, 0.0f, -250.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(-250.0f, 0.0f, 250.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(250.0f, 0.0f, 250.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(250.0f, 0.0f, -250.0f);
    glEnd();
    resetShaderState();
    glDisable(GL_COLOR_MATERIAL);
}

void GhettoblasterEffect::drawBoombox() {
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(0.2f, 0.2f, 2.0f, 1.0f);
    if (bassShader && boomboxObject) {
        static const float ambient[4] = {0.3f, 0.3f, 0.5f, 1.0f};
        static const float diffuse[4] = {0.5f, 0.5f, 0.6f, 1.0f};
        static const float specular[4] = {0.6f, 0.6f, 0.8f, 1.0f};
        glUseProgram(bassShader->program);
        setLighting(*bassShader, ambient, diffuse, specular);
        boomboxObject->draw();
        resetShaderState();
    }
    glDisable(GL_COLOR_MATERIAL);
}

// Leaves the modelview shifted by the cones' travel; draw encloses the call in a push and a pop so
// that the shift does not reach the ground and the panel.
void GhettoblasterEffect::drawSpeakers() {
    if (!bassShader || !boomboxObject || !speakersFound())
        return;
    static const float dull[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    static const float specular[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glUseProgram(bassShader->program);
    setLighting(*bassShader, dull, dull, specular);
    const MeshMaterial& material = *boomboxObject->material;
    // The fixed surrounds come before the translation, which is meant for the spheres alone. A
    // band value of 20 moves those by 2 units.
    drawMesh(material, *bassElementRight);
    drawMesh(material, *bassElementLeft);
    // The cones move along x with the lowest band.
    glTranslatef(meter.weightedSpectrum.empty() ? 0.0f : meter.weightedSpectrum[0] * 0.1f, 0.0f, 0.0f);
    drawMesh(material, *bassSphereRight);
    drawMesh(material, *bassSphereLeft);
    resetShaderState();
}

void GhettoblasterEffect::drawPanel() {
    // Not popped here: drawCassette takes this matrix off, so the two have to be called as a pair,
    // in this order.
    glPushMatrix();
    glTranslatef(panelPosition[0], panelPosition[1], panelPosition[2]);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.0f, 0.0f, 0.0f);
    // Everything on the panel faces the viewer.
    glNormal3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    // Slightly behind the dots, which lie at z 0, so that the depth test does not make the
    // backdrop and the dots fight for the same pixels.
    glVertex3f(-80.0f, 49.0f, -0.02f);
    glVertex3f(-80.0f, -0.4f, -0.02f);
    glVertex3f(24.65f, -0.4f, -0.02f);
    glVertex3f(24.65f, 49.0f, -0.02f);
    glEnd();
    glDisable(GL_COLOR_MATERIAL);

    glTranslatef(2.5f, 8.2f, 0.0f);
    drawMeter();
    // Adds to the meter's shift: the text begins at (-72.9, 45.7) on the panel. Its 120 dots of
    // 0.8 are 96 wide and end at 23.1, inside the backdrop's right edge at 24.65.
    glTranslatef(-75.4f, 37.5f, 0.0f);
    drawGreets();
}

void GhettoblasterEffect::drawMeter() {
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    if (glowTexture) {
        glowTexture->bind();
        // Before the loop, which reads the LED count, places and colours from the meter.
        meter.layout();
        glBegin(GL_QUADS);
        for (int i = 0; i < meter.ledCount; ++i) {
            const SpectrumMeter::Led& led = meter.leds[static_cast<size_t>(i)];
            glColor3f(led.colour[0], led.colour[1], led.colour[2]);
            glowQuad(led.x, led.y, 2.0f);
        }
        glEnd();
        // Texturing goes off again here, or the untextured quads drawn later would pick up the
        // glow sprite.
        glBindTexture(glowTexture->target, 0);
        glDisable(glowTexture->target);
    }
    glDisable(GL_COLOR_MATERIAL);
}

void GhettoblasterEffect::drawGreets() {
    glEnable(GL_COLOR_MATERIAL);
    if (glowTexture) {
        glowTexture->bind();
        glBegin(GL_QUADS);
        for (int r = 0; r < greetsRows; ++r) {
            for (int c = 0; c < greetsColumns; ++c) {
                // Unlit dots are drawn as well, in dark grey, so the grid of 8 by 120 stays
                // visible while no text runs.
                const float grey = greetsDotLit(r, c) ? 0.8f : 0.16f;
                glColor3f(grey, grey, grey);
                // Row 0 is the top one; later rows go down by 0.8 each.
                glowQuad(0.8f * static_cast<float>(c), -0.8f * static_cast<float>(r), 0.8f);
            }
        }
        glEnd();
        glBindTexture(glowTexture->target, 0);
        glDisable(glowTexture->target);
    }
    glDisable(GL_COLOR_MATERIAL);
}

void GhettoblasterEffect::drawCassette(uint32_t t) {
    // Takes off the matrix pushed by drawPanel, so the cassette is placed from the camera's view
    // and not from the panel's. The push that follows is undone at the end of this method.
    glPopMatrix();
    glPushMatrix();
    glTranslatef(62.0f, 30.0f, 35.8f);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    glTranslatef(cassettePosition[0], cassettePosition[1], cassettePosition[2]);
    // tapeFrame returns 0 to 3, which stays within the four textures; a missing one leaves out
    // just its own 100 ms of the cycle.
    Texture* tape = tapeTextures[static_cast<size_t>(tapeFrame(t))];
    if (tape) {
        tape->bind();
        glTranslatef(-1.0f, -19.0f, 1.0f);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        // Only part of the texture is shown, up to 0.623 across and from 0.209 upwards.
        glTexCoord2f(0.001f, 0.209f);
        glVertex3f(-9.6f, -6.0f, 0.0f);
        glTexCoord2f(0.623f, 0.209f);
        glVertex3f(9.6f, -6.0f, 0.0f);
        glTexCoord2f(0.623f, 0.999f);
        glVertex3f(9.6f, 6.0f, 0.0f);
        glTexCoord2f(0.001f, 0.999f);
        glVertex3f(-9.6f, 6.0f, 0.0f);
        glEnd();
        glBindTexture(tape->target, 0);
        glDisable(tape->target);
    }
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
}

// The picture and the TV's body have separate positions and rotations, so moving the set means
// changing both. The buffer is emptied at the end, after its picture has been used.
void GhettoblasterEffect::drawTV() {
    glPushMatrix();
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    glTranslatef(-182.2f, 27.1f, 75.8f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    if (screenBuffer && screenBuffer->colorTexture) {
        Texture& picture = *screenBuffer->colorTexture;
        picture.wrap = GL_CLAMP_TO_EDGE;
        picture.bind();
        glNormal3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        // 68.98 by 38.8 units, the 16:9 shape.
        glVertex3f(-34.488888f, -19.4f, 20.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(34.488888f, -19.4f, 20.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(34.488888f, 19.4f, 20.0f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(-34.488888f, 19.4f, 20.0f);
        glEnd();
        glBindTexture(picture.target, 0);
        glDisable(picture.target);
    }
    glPopMatrix();
    glDisable(GL_COLOR_MATERIAL);

    if (bassShader && tvObject) {
        static const float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        static const float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        static const float specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
        // The picture's matrix is already popped, so this placement starts again from the camera's
        // view.
        glPushMatrix();
        glTranslatef(-175.0f, 27.0f, 85.0f);
        glRotatef(135.0f, 0.0f, 1.0f, 0.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        glUseProgram(bassShader->program);
        setLighting(*bassShader, ambient, diffuse, specular);
        tvObject->draw();
        resetShaderState();
        glPopMatrix();
    }

    // The next frame's picture starts empty.
    if (screenBuffer)
        emptyFramebuffer(*screenBuffer);
}

// For frames that are not drawn: the camera and the text reach the same state as in draw, without
// any drawing or spectrum query.
void GhettoblasterEffect::advanceTo(uint32_t time) {
    camera.update(time);
    advanceGreets(time, frameStep(time));
}

void GhettoblasterEffect::draw(uint32_t time) {
    // Both moves come before any drawing, so the whole frame shows one camera position and one
    // scroll offset.
    camera.update(time);
    advanceGreets(time, frameStep(time));

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    Camera::shared.apply();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const std::array<float, 3>& eye = Camera::shared.position;
    // The default light sits at the eye. It is applied after the camera because OpenGL transforms
    // a light's position by the modelview in force when it is set.
    for (int i = 0; i < 3; ++i)
        DefaultLight::position[i] = eye[static_cast<size_t>(i)];
    applyDefaultLight();

    // Once per frame and before the speakers and the panel, which both use the meter.
    meter.query();

    glPushMatrix();
    drawBoombox();
    drawSpeakers();
    glPopMatrix();
    // The ground after the box: where the box stands in front of it the depth test skips the
    // ground's lit and textured pixels instead of paying for them and painting over. Before
    // the panel and the rest, which blend over what lies behind them.
    drawGround();

    drawPanel();
    drawCassette(time);
    drawTV();

    glDisable(GL_COLOR_MATERIAL);
}

std::vector<ShaderUse> GhettoblasterEffect::shaderUses(const ParameterGroup& group) const {
    // Takes the names from the given group and not from the loaded shaders, so it does not depend
    // on init. The uniform is the one setLighting sets to 10.
    return {{group.get("box_shader"), {"SpecularPower"}}, {group.get("bass_shader"), {"SpecularPower"}}};
}
