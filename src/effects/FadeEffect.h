#pragma once
// Covers the picture with one colour that moves linearly between two colours over a time span.
#include <cstdint>
#include <memory>
#include <string>

#include "base/Timestamp.h"
#include "runtime/Effect.h"

class FadeEffect : public Effect {
public:
    FadeEffect();
    ~FadeEffect() override = default;

    void draw(uint32_t time) override;
    void init() override;
    void reset() override;
    // "fade" p1 p2 (start and end "mm:ss:mmm"), p3..p6 start colour, p7..p10 end colour.
    void callMethod(std::string method, ParameterGroup* group) override;
    // A short grey flash from the last draw time, fading out over 500 ms.
    void musicEvent() override;
    std::unique_ptr<Effect> clone() const override;

    // Position in the fade, 0 to 1; exactly 1.0 means no fade runs.
    double progress = 1.0;
    std::unique_ptr<Timestamp> fadeStart;
    std::unique_ptr<Timestamp> fadeEnd;
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float fromColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float toColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    void updateColour(uint32_t time);
};
