/*
 * Interpolates a three-component value between two demo times. Callers set both ends, ask covers()
 * whether a time lies within them, then take valueAt or easedValueAt; both turn the time into a
 * fraction and blend with lerp3.
 */
#include "assets/TimeTween.h"

#include <cmath>

namespace {

// Slightly less than pi / 2; the eases never quite reach 0 and 1 at their far ends.
constexpr float quarterTurn = 1.570795f;

void setTime(Timestamp& time, int minutes, int seconds, int milliseconds) {
    time.minutes = minutes;
    time.seconds = seconds;
    time.milliseconds = milliseconds;
    time.totalMilliseconds = minutes * 60000 + seconds * 1000 + milliseconds;
    time.valid = true;
}

// Start and end must differ, or this divides by zero; covers() rules that out. From 1000 to 3000
// ms, t = 1500 gives 0.25.
double progress(const TimeTween& tween, uint32_t t) {
    const double s = tween.start.totalMilliseconds;
    const double e = tween.end.totalMilliseconds;
    return (static_cast<double>(t) - s) / (e - s);
}

} // namespace

void TimeTween::setStart(int minutes, int seconds, int milliseconds) {
    setTime(start, minutes, seconds, milliseconds);
}

void TimeTween::setEnd(int minutes, int seconds, int milliseconds) {
    setTime(end, minutes, seconds, milliseconds);
}

bool TimeTween::covers(uint32_t t) const {
    const int64_t s = start.totalMilliseconds;
    const int64_t e = end.totalMilliseconds;
    return s != e && s <= static_cast<int64_t>(t) && static_cast<int64_t>(t) <= e;
}

Vec3 lerp3(const Vec3& a, const Vec3& b, float x) {
    Vec3 result;
    for (int i = 0; i < 3; ++i)
        result[i] = x * a[i] + (1.0f - x) * b[i];
    return result;
}

Vec3 valueAt(const TimeTween& tween, uint32_t t) {
    // `to` goes first because lerp3 gives its first argument at x = 1.
    return lerp3(tween.to, tween.from, static_cast<float>(progress(tween, t)));
}

Vec3 easedValueAt(const TimeTween& tween, uint32_t t, bool easeOut) {
    const float x = static_cast<float>(progress(tween, t));
    // Halfway, easing out has covered about 0.71 of the way, easing in about 0.29.
    const float w = easeOut ? std::cos((1.0f - x) * quarterTurn) : 1.0f - std::cos(x * quarterTurn);
    return lerp3(tween.to, tween.from, w);
}
