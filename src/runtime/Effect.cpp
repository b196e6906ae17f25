#include "runtime/Effect.h"

#include <iostream>

#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"

void Effect::draw(uint32_t time) {
    (void)time;
    std::cout << "Fallback draw method! This should never happen!" << std::endl;
}

void Effect::callMethod(std::string method, ParameterGroup* group) {
    (void)method;
    (void)group;
}

void Effect::musicEvent() {
    std::cout << "Fallback music event method called! This should never happen!" << std::endl;
}

std::unique_ptr<Effect> Effect::clone() const {
    return std::make_unique<Effect>();
}

float Effect::frameStep(uint32_t time) const {
    // Unsigned: a clock that went back gives a huge difference, which counts as a long gap.
    const float dt = static_cast<float>(time - lastDrawTime);
    if (dt <= 1000.0f)
        return dt;
    // The first frame after a start counts as one frame at the start plus the time since then: a
    // slow screen's first frame, later after the start, shows as much movement as a fast one's.
    const uint32_t sinceStart = time - startTime;
    return sinceStart < 1000u ? 16.0f + static_cast<float>(sinceStart) : 16.0f;
}

std::string Effect::parameter(const std::string& name) const {
    return params ? params->get(name) : std::string();
}

bool Effect::parameterGiven(const std::string& name) const {
    return params && params->contains(name) && !params->isDefault(name);
}

std::string Effect::instanceName() const {
    return params ? params->getName() : std::string();
}

std::string Effect::logPrefix(const std::string& className) const {
    return className + " '" + instanceName() + "' : ";
}

void Effect::setRenderTarget(const std::string& framebufferName, bool reportMissing) {
    renderTarget =
        reportMissing ? Pooled::reportedFramebuffer(framebufferName) : Pooled::framebuffer(framebufferName);
}

bool ProblemReport::report(const std::string& problem) {
    if (problem.empty()) {
        last.clear();
        return false;
    }
    if (problem != last) {
        std::cout << problem << std::endl;
        last = problem;
    }
    return true;
}
