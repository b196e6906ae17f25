/*
 * Each frame reads the music's spectrum, averages one band of the left channel and feeds that
 * level to a latch; when the latch closes, the chosen target effect gets a musicEvent. draw and
 * advanceTo run the same query, average and latch, so frames that are only stepped through move
 * the latch and notify the target as drawn ones do; draw adds the graph and the log line. init has
 * to run first: while the arrays are empty the query and the average return early and the latch
 * stays still.
 */
#include "effects/FrequencyEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>

#include "assets/ScreenSpace.h"
#include "audio/AudioTypes.h"
#include "base/TextUtils.h"
#include "music/Music.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "script/ParameterGroup.h"

void FrequencyEffect::init() {
    // First, because reset sets the valueCount that sizes the arrays below. Arrays that already
    // hold values are kept as they are.
    reset();
    for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum, &meanSpectrum})
        if (spectrum->empty())
            spectrum->assign(static_cast<size_t>(valueCount), 0.0f);
    debug = false;
    triggered = false;
}

// Leaves the latch, the debug switch and the target alone. With nextTriggerTime at 0, an earlier
// cooldown cannot hold back a show that starts over.
void FrequencyEffect::reset() {
    threshold = 0.18f;
    valueCount = 512;
    bandStart = 0;
    bandEnd = 16;
    cooldown = 250;
    nextTriggerTime = 0;
}

void FrequencyEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "setRange") {
        valueCount = std::clamp(toInt(group->get("p2")), 1, audio::MaxSpectrumValues);
        // More values than the arrays hold: grow them here, not during a frame.
        if (!leftSpectrum.empty() && static_cast<size_t>(valueCount) > leftSpectrum.size())
            for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum, &meanSpectrum})
                spectrum->assign(static_cast<size_t>(valueCount), 0.0f);
        // Both ends are clamped separately, so the end may lie at or below the start; bandLevel
        // then reports an empty band.
        bandStart = std::clamp(toInt(group->get("p3")), 0, valueCount);
        bandEnd = std::clamp(toInt(group->get("p4")), 0, valueCount);
        threshold = toFloat(group->get("p5"));
    } else if (method == "notifyEffect") {
        notifyName = group->get("p2");
        notifyTarget = CurrentPools::effects ? CurrentPools::effects->getEffect(notifyName) : nullptr;
    } else if (method == "debug") {
        debug = group->get("p2") == "true";
    } else if (method == "cooldown") {
        cooldown = toInt(group->get("p2"));
    } else if (method == "triggerValue") {
        threshold = toFloat(group->get("p2"));
    }
}

std::unique_ptr<Effect> FrequencyEffect::clone() const {
    return std::make_unique<FrequencyEffect>();
}

void FrequencyEffect::querySpectrum() {
    // Bounded by the arrays, so that the query never writes past their end.
    const int count = std::min(valueCount, static_cast<int32_t>(leftSpectrum.size()));
    if (count < 1)
        return;
    Music::getSpectrum(Music::musicChannel, leftSpectrum.data(), count, 0, audio::Window::Hamming);
    Music::getSpectrum(Music::musicChannel, rightSpectrum.data(), count, 1, audio::Window::Hamming);
    for (int i = 0; i < count; ++i)
        meanSpectrum[static_cast<size_t>(i)] =
            (leftSpectrum[static_cast<size_t>(i)] + rightSpectrum[static_cast<size_t>(i)]) * 0.5f;
}

// Leaves level untouched when it returns false. With the default band 0 to 16, values 0 to 15 are
// averaged: a sum of 4.0 gives 0.25, above the default threshold of 0.18.
bool FrequencyEffect::bandLevel(float& level) const {
    const int end = std::min(bandEnd, static_cast<int32_t>(leftSpectrum.size()));
    if (bandStart < 0 || end <= bandStart)
        return false;
    float sum = 0.0f;
    for (int i = bandStart; i < end; ++i)
        sum += leftSpectrum[static_cast<size_t>(i)];
    level = sum / static_cast<float>(end - bandStart);
    return true;
}

// A level equal to the threshold changes nothing. With a cooldown of 250, a beat at 1000 sets
// nextTriggerTime to 1250: a new rise at 1100 leaves the latch open, and if the band is still loud
// at 1251 it closes then.
void FrequencyEffect::updateLatch(uint32_t t, float level, bool drawn) {
    if (!triggered && level > threshold) {
        // A rebuild steps through past frames: their lines belong to a show nobody watched.
        if (drawn)
            std::cout << lastDrawTime << " > " << nextTriggerTime << std::endl;
        if (t > nextTriggerTime) {
            triggered = true;
            // A negative cooldown counts as 0; cast to unsigned it would become a huge delay.
            nextTriggerTime = t + static_cast<uint32_t>(std::max(cooldown, 0));
            if (notifyTarget)
                notifyTarget->musicEvent();
        }
    } else if (triggered && level < threshold) {
        triggered = false;
    }
}

void FrequencyEffect::drawGraph() const {
    const int count = std::min(valueCount, static_cast<int32_t>(meanSpectrum.size()));
    glDisable(GL_LIGHTING);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    glTranslatef(1.45f, 0.0f, 0.0f);
    glColor3f(0.8f, 0.8f, 0.8f);
    // The graph is a tool for tuning the band and the threshold, not part of the show's picture.
    if (!debug || count < 2)
        return;
    // The graph is half a unit wide, from -1.0 to about -0.5, which the shift by 1.45 moves to
    // 0.45 to 0.95.
    const float step = 0.5f / static_cast<float>(valueCount);
    const float y0 = -0.95f;
    glBegin(GL_LINES);
    for (int i = 0; i + 1 < count; ++i) {
        const float x = static_cast<float>(i);
        // The height grows with the index, lifting the usually weaker treble: value 0 is scaled by
        // 0.1, value 99 by 10.
        glVertex2f(x * step - 1.0f, y0 + meanSpectrum[static_cast<size_t>(i)] * 0.1f * (x + 1.0f));
        glVertex2f((x + 1.0f) * step - 1.0f,
                   y0 + meanSpectrum[static_cast<size_t>(i) + 1] * 0.1f * (x + 2.0f));
    }
    glEnd();
}

void FrequencyEffect::advanceTo(uint32_t time) {
    querySpectrum();
    float level = 0.0f;
    if (bandLevel(level))
        updateLatch(time, level, false);
}

void FrequencyEffect::draw(uint32_t time) {
    ScreenSpaceGuard screenSpace;
    querySpectrum();
    drawGraph();
    float level = 0.0f;
    if (bandLevel(level))
        updateLatch(time, level, true);
}
