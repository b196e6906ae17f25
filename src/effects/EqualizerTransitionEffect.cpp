#include "effects/EqualizerTransitionEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "assets/Camera.h"
#include "assets/CurrentPools.h"
#include "assets/DataObjectPool.h"
#include "assets/DataShaderPool.h"
#include "assets/DataTexturePool.h"
#include "assets/Object3D.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "audio/AudioTypes.h"
#include "core/Music.h"
#include "effects/SpectrumMeter.h"
#include "script/ParameterGroup.h"

namespace {

// The shared cube is two units across, which is already the size of one LED.
constexpr float ledScale = 1.0f;

} // namespace

std::unique_ptr<Effect> EqualizerTransitionEffect::clone() const {
    return std::make_unique<EqualizerTransitionEffect>();
}

void EqualizerTransitionEffect::init() {
    reset();
    for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum, &weightedSpectrum})
        if (spectrum->empty())
            spectrum->assign(static_cast<size_t>(valueCount), 0.0f);
    textureName = params ? params->get("glowtrans") : std::string();
    ledTexture = CurrentPools::textures ? CurrentPools::textures->getTexture(textureName) : nullptr;
    camera.init("equalizeranim");
    ledShader = CurrentPools::shaders ? CurrentPools::shaders->getShader("texturephong") : nullptr;
    ledObject = CurrentPools::objects ? CurrentPools::objects->getObject("cube") : nullptr;
    reported.clear();
}

void EqualizerTransitionEffect::callMethod(std::string method, ParameterGroup* group) {
    camera.callMethod(method, group);
}

void EqualizerTransitionEffect::querySpectrum() {
    SpectrumMeter::query(leftSpectrum, rightSpectrum, weightedSpectrum, valueCount);
}

int EqualizerTransitionEffect::litLeds(float columnSum) {
    return SpectrumMeter::litLeds(columnSum);
}

std::array<float, 3> EqualizerTransitionEffect::ledColour(int k) const {
    if (k < 7)
        return {0.0f, ledGreen, 0.0f};
    if (k == 7)
        return {ledRed, ledGreen, 0.0f};
    return {ledRed, 0.0f, 0.0f};
}

int EqualizerTransitionEffect::layoutMeter() {
    ledCount = 0;
    const int values = std::min(valueCount, static_cast<int32_t>(weightedSpectrum.size()));
    for (int c = 0; c < columnCount && c * valuesPerColumn < values; ++c) {
        // A last column cut short by the value count sums only what there is.
        const int end = std::min((c + 1) * valuesPerColumn, values);
        float sum = 0.0f;
        for (int i = c * valuesPerColumn; i < end; ++i)
            sum += weightedSpectrum[static_cast<size_t>(i)];
        const int lit = litLeds(sum);
        for (int k = 0; k < lit; ++k) {
            Led& led = leds[static_cast<size_t>(ledCount++)];
            led.x = ledSpacing * static_cast<float>(c);
            led.y = ledSpacing * static_cast<float>(k);
            led.colour = ledColour(k);
        }
    }
    return ledCount;
}

std::string EqualizerTransitionEffect::missingPart() const {
    auto problem = [this](const std::string& what) {
        return "EqualizerTransitionEffect '" + (params ? params->getName() : std::string()) + "' : " + what +
               ", nothing is drawn";
    };
    if (!ledTexture)
        return problem("texture '" + textureName + "' not found");
    if (!ledShader || ledShader->program == 0)
        return problem("shader 'texturephong' not found");
    if (!ledObject)
        return problem("object 'cube' not found");
    return std::string();
}

void EqualizerTransitionEffect::drawLed(const Led& led) {
    const float r = led.colour[0], g = led.colour[1], b = led.colour[2];
    const std::array<float, 3>& eye = Camera::shared.position;
    glPushMatrix();
    glUseProgram(ledShader->program);
    ledShader->setUniform3f("LightPosition", 10.0f, 10.0f, -10.0f);
    ledShader->setUniform3f("EyePosition", eye[0], eye[1], eye[2]);
    ledShader->setUniform4f("Ambient", r / 2.0f, g / 2.0f, b / 2.0f, 1.0f);
    ledShader->setUniform4f("Diffuse", r / 2.0f, g / 2.0f, b / 2.0f, 1.0f);
    ledShader->setUniform4f("Specular", 0.5f, 0.5f, 0.5f, 1.0f);
    ledShader->setUniform1f("SpecularPower", 10.0f);
    ledTexture->bindSampler0(ledShader, "texture");
    glTranslatef(led.x + 1.0f, led.y + 1.0f, -1.0f);
    glScalef(ledScale, ledScale, ledScale);
    if (ledObject->root)
        ledObject->root->draw(*ledObject->material);
    resetShaderState();
    glPopMatrix();
}

void EqualizerTransitionEffect::draw(uint32_t time) {
    glEnable(GL_CULL_FACE);
    camera.update(time);

    const std::string problem = missingPart();
    if (!problem.empty()) {
        if (problem != reported) {
            std::cout << problem << std::endl;
            reported = problem;
        }
        return;
    }
    reported.clear();

    querySpectrum();
    layoutMeter();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glTranslatef(-8.0f, -11.0f, -21.0f);

    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (int i = 0; i < ledCount; ++i)
        drawLed(leds[static_cast<size_t>(i)]);
    glDisable(GL_COLOR_MATERIAL);

    glDisable(GL_DEPTH_TEST);
}
