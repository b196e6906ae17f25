#include "effects/SpectrumMeter.h"

#include <algorithm>

#include "audio/AudioTypes.h"
#include "core/Music.h"

void SpectrumMeter::allocate() {
    for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum, &weightedSpectrum})
        if (spectrum->empty())
            spectrum->assign(static_cast<size_t>(valueCount), 0.0f);
}

void SpectrumMeter::clear() {
    for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum, &weightedSpectrum})
        std::fill(spectrum->begin(), spectrum->end(), 0.0f);
}

void SpectrumMeter::query() {
    const int count =
        std::min({static_cast<int>(valueCount), static_cast<int>(leftSpectrum.size()),
                  static_cast<int>(rightSpectrum.size()), static_cast<int>(weightedSpectrum.size())});
    if (count < 1)
        return;
    Music::getSpectrum(Music::musicChannel, leftSpectrum.data(), count, 0, audio::Window::Triangle);
    Music::getSpectrum(Music::musicChannel, rightSpectrum.data(), count, 1, audio::Window::Triangle);
    // Higher bands carry less energy: weighting by frequency evens the columns out.
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        weightedSpectrum[k] = (leftSpectrum[k] + rightSpectrum[k]) * static_cast<float>(i + 1);
    }
}

int SpectrumMeter::litLeds(float columnSum) {
    int lit = 0;
    while (lit < ledsPerColumn && columnSum > thresholds[static_cast<size_t>(lit)])
        ++lit;
    return lit;
}

std::array<float, 3> SpectrumMeter::ledColour(int k) const {
    if (k < 7)
        return {0.0f, ledGreen, 0.0f};
    if (k == 7)
        return {ledRed, ledGreen, 0.0f};
    return {ledRed, 0.0f, 0.0f};
}

int SpectrumMeter::layout() {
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
