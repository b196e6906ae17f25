/*
 * Reads the music's spectrum, weights it by frequency and turns it into column levels and lit
 * LEDs. The sizes set by useBands must stand before allocate makes the arrays; query then refills
 * them, and columnLevel and layout read only the weighted one. An empty bandEdges is what selects
 * the plain columns of eight values.
 */
#include "effects/SpectrumMeter.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioTypes.h"
#include "music/Music.h"

void SpectrumMeter::useBands(int columns) {
    constexpr int values = 512;
    constexpr double first = 2.0;
    constexpr double end = 400.0;
    columnCount = std::max(columns, 1);
    valueCount = values;
    bandEdges.assign(static_cast<size_t>(columnCount) + 1, 0);
    for (int c = 0; c <= columnCount; ++c) {
        // The edges grow by a constant ratio from 2 to 400. With 32 columns edge 1 comes to 2.36,
        // rounds to 2 and is raised to 3 by the rule below; edge 2 comes to 2.79 and is raised
        // from 3 to 4.
        int edge = static_cast<int>(
            std::lround(first * std::pow(end / first, static_cast<double>(c) / columnCount)));
        // The narrow bass bands hold at least one value each.
        if (c > 0)
            edge = std::max(edge, bandEdges[static_cast<size_t>(c) - 1] + 1);
        // With so many columns that the edges reach 512, the last bands are empty and columnLevel
        // gives 0 for them.
        bandEdges[static_cast<size_t>(c)] = std::min(edge, values);
    }
}

void SpectrumMeter::allocate() {
    for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum, &weightedSpectrum})
        if (spectrum->empty())
            spectrum->assign(static_cast<size_t>(valueCount), 0.0f);
    leds.resize(static_cast<size_t>(columnCount) * ledsPerColumn);
}

void SpectrumMeter::clear() {
    for (std::vector<float>* spectrum : {&leftSpectrum, &rightSpectrum, &weightedSpectrum})
        std::fill(spectrum->begin(), spectrum->end(), 0.0f);
}

void SpectrumMeter::query() {
    const int count =
        std::min({static_cast<int>(valueCount), static_cast<int>(leftSpectrum.size()),
                  static_cast<int>(rightSpectrum.size()), static_cast<int>(weightedSpectrum.size())});
    // Before allocate the arrays are empty, so the count is 0 and the music is not asked.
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
    // A sum of 0.5 passes 0.01, 0.1, 0.25 and 0.45 and stops at 0.6, so four LEDs light. A sum
    // equal to a threshold does not light its LED.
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

float SpectrumMeter::columnLevel(int column) const {
    const int values = std::min(valueCount, static_cast<int32_t>(weightedSpectrum.size()));
    const bool banded = !bandEdges.empty();
    const int begin = banded ? bandEdges[static_cast<size_t>(column)] : column * valuesPerColumn;
    // A last column cut short by the value count takes only what there is.
    const int end =
        std::min(banded ? bandEdges[static_cast<size_t>(column) + 1] : begin + valuesPerColumn, values);
    float sum = 0.0f;
    for (int i = begin; i < end; ++i)
        sum += weightedSpectrum[static_cast<size_t>(i)];
    if (!banded)
        return sum;
    // The mean keeps a wide treble band from standing higher just because it holds more values.
    return end > begin ? sum / static_cast<float>(end - begin) * bandGain : 0.0f;
}

int SpectrumMeter::layout() {
    ledCount = 0;
    const int values = std::min(valueCount, static_cast<int32_t>(weightedSpectrum.size()));
    // Capping the columns by the room in `leds` keeps ledCount inside the array even when every
    // LED is lit.
    const int columns = std::min(columnCount, static_cast<int>(leds.size()) / ledsPerColumn);
    for (int c = 0; c < columns; ++c) {
        const int begin = bandEdges.empty() ? c * valuesPerColumn : bandEdges[static_cast<size_t>(c)];
        // Columns begin ever further up the spectrum, so once one starts past its end the later
        // ones do too.
        if (begin >= values)
            break;
        const int lit = litLeds(columnLevel(c));
        for (int k = 0; k < lit; ++k) {
            Led& led = leds[static_cast<size_t>(ledCount++)];
            led.x = ledSpacing * static_cast<float>(c);
            led.y = ledSpacing * static_cast<float>(k);
            led.colour = ledColour(k);
        }
    }
    return ledCount;
}
