/*
 * Reads a bpm text as one number and sorts it into a tempo, none or a mistake with its message.
 */
#include "script/Tempo.h"

#include <cmath>
#include <cstdlib>

#include "base/TextUtils.h"

namespace {

// The number the whole text spells, or NaN.
double numberOf(const std::string& text) {
    const std::string trimmed = trim(text);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // strtod stops at the first character it cannot use: "120x" gives 120 with end at the x, so
    // the text counts as no number.
    if (trimmed.empty() || end != trimmed.c_str() + trimmed.size())
        return std::nan("");
    return value;
}

bool isNone(const std::string& text) {
    return trim(text).empty() || numberOf(text) == 0.0;
}

} // namespace

namespace Tempo {

double beatsPerMinute(const std::string& text) {
    const double value = numberOf(text);
    // NaN fails both comparisons and so gives 0 too.
    return value >= lowest && value <= highest ? value : 0.0;
}

std::string problem(const std::string& text) {
    if (isNone(text) || beatsPerMinute(text) > 0.0)
        return std::string();
    return "bpm '" + clipEcho(text) + "' is not a number from 1 to 1000";
}

} // namespace Tempo
