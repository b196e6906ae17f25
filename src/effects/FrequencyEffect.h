#pragma once
// Watches the music's spectrum and keeps a beat latch on one band that closes when the band gets
// loud (at most once per cooldown). With "debug" on it also draws the spectrum as a small graph in
// the lower right corner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Effect.h"

class FrequencyEffect : public Effect {
public:
    FrequencyEffect() = default;
    ~FrequencyEffect() override = default;

    void draw(uint32_t time) override;
    // The spectrum and the beat latch, which notifies its target on a beat.
    void advanceTo(uint32_t time) override;
    void init() override;
    void reset() override;
    // "setRange" p2..p5, "notifyEffect" p2, "debug" p2, "cooldown" p2, "triggerValue" p2.
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;

    // The parts of a frame that need no GL context.
    // Fills the left, right and mean spectra from the music.
    void querySpectrum();
    // Mean of the left spectrum over [bandStart, bandEnd); false for an empty band.
    bool bandLevel(float& level) const;
    // Moves the latch for one frame at demo time t with the given band level; only a drawn frame
    // writes the rise on the log.
    void updateLatch(uint32_t t, float level, bool drawn);

    int32_t valueCount = 512;
    int32_t bandStart = 0;
    int32_t bandEnd = 16;
    float threshold = 0.18f;
    int32_t cooldown = 250;
    uint32_t nextTriggerTime = 0;
    bool triggered = false;
    bool debug = false;
    std::string notifyName;
    Effect* notifyTarget = nullptr;
    // Empty until init; never shorter than valueCount after it.
    std::vector<float> leftSpectrum;
    std::vector<float> rightSpectrum;
    std::vector<float> meanSpectrum;

private:
    void drawGraph() const;
};
