#include "effects/SpectrumMeter.h"

#include <algorithm>

#include "core/Music.h"

namespace SpectrumMeter {

void query(std::vector<float>& left, std::vector<float>& right, std::vector<float>& weighted, int count) {
    count = std::min({count, static_cast<int>(left.size()), static_cast<int>(right.size()),
                      static_cast<int>(weighted.size())});
    if (count < 1)
        return;
    Music::getSpectrum(Music::musicChannel, left.data(), count, 0, audio::Window::Triangle);
    Music::getSpectrum(Music::musicChannel, right.data(), count, 1, audio::Window::Triangle);
    // Higher bands carry less energy: weighting by frequency evens the columns out.
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        weighted[k] = (left[k] + right[k]) * static_cast<float>(i + 1);
    }
}

int litLeds(float columnSum) {
    int lit = 0;
    while (lit < ledsPerColumn && columnSum > thresholds[static_cast<size_t>(lit)])
        ++lit;
    return lit;
}

} // namespace SpectrumMeter
