/*
 * Turns a stretch of one channel's samples into scaled magnitudes with kissfft's real transform. A
 * request is checked, its plan is found or built by transform size, and the window table is
 * fetched. The windowed samples then go through the transform into the caller's array. The plans
 * hold both the cached tables and the working buffers, so calls on one analyser must not overlap.
 */
#include "audio/Spectrum.h"

#include <kissfft/kiss_fftr.h>

#include <cmath>
#include <cstdlib>

#include "audio/Sound.h"

namespace audio {

namespace {

struct KissDeleter {
    void operator()(kiss_fftr_state* cfg) const { kiss_fftr_free(cfg); }
};

// Triangle never reaches zero at its ends: size 4 gives 0.25, 0.75, 0.75, 0.25.
std::vector<float> makeWindow(Window window, int size) {
    std::vector<float> w(static_cast<size_t>(size));
    const double n = size;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < size; ++i) {
        double x = i;
        double v = 1.0;
        switch (window) {
        case Window::Rectangle:
            v = 1.0;
            break;
        case Window::Triangle:
            v = 1.0 - std::fabs((x - (n - 1) / 2.0) / (n / 2.0));
            break;
        case Window::Hamming:
            v = 0.54 - 0.46 * std::cos(2.0 * pi * x / (n - 1));
            break;
        case Window::Hanning:
            v = 0.5 - 0.5 * std::cos(2.0 * pi * x / (n - 1));
            break;
        case Window::Blackman:
            v = 0.42 - 0.5 * std::cos(2.0 * pi * x / (n - 1)) + 0.08 * std::cos(4.0 * pi * x / (n - 1));
            break;
        }
        w[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    return w;
}

// An enum can hold a number cast from outside its list; makeWindow would treat that as all ones,
// so analyse refuses it here first.
bool knownWindow(Window window) {
    switch (window) {
    case Window::Rectangle:
    case Window::Triangle:
    case Window::Hamming:
    case Window::Hanning:
    case Window::Blackman:
        return true;
    }
    return false;
}

} // namespace

struct SpectrumAnalyser::Plan {
    std::unique_ptr<kiss_fftr_state, KissDeleter> cfg;
    std::vector<float> input;
    std::vector<kiss_fft_cpx> output;
    std::map<int, std::vector<float>> windows;
    std::map<int, float> gains; // 2 / sum of the window, per window
};

SpectrumAnalyser::SpectrumAnalyser() = default;
SpectrumAnalyser::~SpectrumAnalyser() = default;

// The reference stays valid while other sizes are added, because each Plan sits on the heap behind
// its pointer. A failed allocation is kept too, as an empty cfg that the caller must test.
SpectrumAnalyser::Plan& SpectrumAnalyser::plan(int size) {
    auto found = plans.find(size);
    if (found != plans.end())
        return *found->second;
    auto p = std::make_unique<Plan>();
    p->cfg.reset(kiss_fftr_alloc(size, 0, nullptr, nullptr));
    p->input.resize(static_cast<size_t>(size));
    // A real transform of size inputs yields size / 2 + 1 bins; the rest would only mirror them.
    p->output.resize(static_cast<size_t>(size / 2 + 1));
    Plan& result = *p;
    plans.emplace(size, std::move(p));
    return result;
}

const std::vector<float>& SpectrumAnalyser::windowTable(Plan& p, Window window) {
    const int key = static_cast<int>(window);
    auto found = p.windows.find(key);
    if (found != p.windows.end())
        return found->second;
    std::vector<float> table = makeWindow(window, static_cast<int>(p.input.size()));
    double sum = 0.0;
    for (float v : table)
        sum += v;
    // A full-scale sine on a bin comes out as half the window's sum. With Rectangle and 1024
    // points that is 512, and 2 / 1024 brings it to 1. Hanning with 2 points sums to zero, hence
    // the guard against dividing.
    p.gains[key] = sum > 0.0 ? static_cast<float>(2.0 / sum) : 0.0f;
    return p.windows.emplace(key, std::move(table)).first->second;
}

Result SpectrumAnalyser::analyse(const Sound& sound, int channel, int64_t endFrame, Window window, int count,
                                 float* values) {
    // Without a usable array or count nothing can be written; the next check knows both and clears
    // the values before failing.
    if (values == nullptr || count < 1 || count > MaxSpectrumValues)
        return Result::InvalidParameter;
    if (channel < 0 || channel >= sound.channels() || !knownWindow(window)) {
        for (int i = 0; i < count; ++i)
            values[i] = 0.0f;
        return Result::InvalidParameter;
    }

    const int size = 2 * count;
    Plan& p = plan(size);
    if (!p.cfg)
        return Result::InvalidParameter;
    // Must come before the gain is read, since windowTable fills both entries.
    const std::vector<float>& w = windowTable(p, window);
    const float gain = p.gains[static_cast<int>(window)];

    // With endFrame 100 and count 512, first is -924: 924 silent frames, then frames 0 to 99.
    const int64_t first = endFrame - size;
    const int64_t frames = static_cast<int64_t>(sound.frames());
    const int channels = sound.channels();
    const float* data = sound.data();
    for (int i = 0; i < size; ++i) {
        const int64_t frame = first + i;
        float s = 0.0f;
        if (frame >= 0 && frame < frames)
            s = data[frame * channels + channel];
        p.input[static_cast<size_t>(i)] = s * w[static_cast<size_t>(i)];
    }
    kiss_fftr(p.cfg.get(), p.input.data(), p.output.data());

    // The last bin, at exactly half the sample rate, is left out.
    for (int k = 0; k < count; ++k) {
        const kiss_fft_cpx c = p.output[static_cast<size_t>(k)];
        values[k] = std::sqrt(c.r * c.r + c.i * c.i) * gain;
    }
    return Result::Ok;
}

} // namespace audio
