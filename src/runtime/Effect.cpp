#include "runtime/Effect.h"

#include <iostream>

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
