#include "effects/EqualizerTransitionEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>

#include "assets/Camera.h"
#include "assets/Object3D.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

namespace {

// The shared cube is two units across, which is already the size of one LED.
constexpr float ledScale = 1.0f;
// Every column beyond the eighth widens the meter by one LED spacing (2.25) and sets it back by
// this much, so that it stays whole in the frame's own view; the meter stays centred where the
// eight-column meter stands (the point the camera path circles at that depth).
constexpr float setBackPerColumn = 0.625f;

} // namespace

std::unique_ptr<Effect> EqualizerTransitionEffect::clone() const {
    return std::make_unique<EqualizerTransitionEffect>();
}

void EqualizerTransitionEffect::init() {
    reset();
    // The arrays are made once: the column count of the first init holds.
    if (meter.leftSpectrum.empty()) {
        const std::string text = parameter("columns");
        const int columns = text.empty() ? SpectrumMeter::defaultColumns : toInt(text);
        if (columns != SpectrumMeter::defaultColumns)
            meter.useBands(std::clamp(columns, 1, maxColumns));
    }
    meter.allocate();
    textureName = parameter("glowtrans");
    ledTexture = Pooled::texture(textureName);
    camera.init("equalizeranim");
    ledShader = Pooled::shader("texturephong");
    ledObject = Pooled::object("cube");
    problem.forget();
}

void EqualizerTransitionEffect::callMethod(std::string method, ParameterGroup* group) {
    camera.callMethod(method, group);
}

std::string EqualizerTransitionEffect::missingPart() const {
    auto line = [this](const std::string& what) {
        return logPrefix("EqualizerTransitionEffect") + what + ", nothing is drawn";
    };
    if (!ledTexture)
        return line("texture '" + textureName + "' not found");
    if (!ledShader || ledShader->program == 0)
        return line("shader 'texturephong' not found");
    if (!ledObject)
        return line("object 'cube' not found");
    return std::string();
}

void EqualizerTransitionEffect::useLedShader() {
    const std::array<float, 3>& eye = Camera::shared.position;
    glUseProgram(ledShader->program);
    ledShader->setUniform3f("LightPosition", 10.0f, 10.0f, -10.0f);
    ledShader->setUniform3f("EyePosition", eye[0], eye[1], eye[2]);
    ledShader->setUniform4f("Specular", 0.5f, 0.5f, 0.5f, 1.0f);
    ledShader->setUniform1f("SpecularPower", 10.0f);
    ledTexture->bindSampler0(ledShader, "texture");
}

void EqualizerTransitionEffect::drawLed(const SpectrumMeter::Led& led) {
    const float r = led.colour[0], g = led.colour[1], b = led.colour[2];
    glPushMatrix();
    ledShader->setUniform4f("Ambient", r / 2.0f, g / 2.0f, b / 2.0f, 1.0f);
    ledShader->setUniform4f("Diffuse", r / 2.0f, g / 2.0f, b / 2.0f, 1.0f);
    glTranslatef(led.x + 1.0f, led.y + 1.0f, -1.0f);
    glScalef(ledScale, ledScale, ledScale);
    if (ledObject->root)
        ledObject->root->draw(*ledObject->material);
    glPopMatrix();
}

void EqualizerTransitionEffect::advanceTo(uint32_t time) {
    camera.update(time);
}

void EqualizerTransitionEffect::draw(uint32_t time) {
    glEnable(GL_CULL_FACE);
    camera.update(time);

    if (problem.report(missingPart()))
        return;

    meter.query();
    meter.layout();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    const float extra = static_cast<float>(meter.columnCount - SpectrumMeter::defaultColumns);
    glTranslatef(-8.0f - extra * SpectrumMeter::ledSpacing / 2.0f, -11.0f, -21.0f - extra * setBackPerColumn);

    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    // One program for every LED: only their colours differ (a meter of many columns lights up to
    // hundreds of them, and each switch of program costs more than the LED's own draw).
    if (meter.ledCount > 0) {
        useLedShader();
        for (int i = 0; i < meter.ledCount; ++i)
            drawLed(meter.leds[static_cast<size_t>(i)]);
        resetShaderState();
    }
    glDisable(GL_COLOR_MATERIAL);

    glDisable(GL_DEPTH_TEST);
}

std::vector<ShaderUse> EqualizerTransitionEffect::shaderUses(const ParameterGroup&) const {
    return {{"texturephong", {"SpecularPower"}}};
}
