#pragma once
// Time tweens: a value moving from one demo time to another, linearly or eased.
#include <array>
#include <cstdint>

#include "base/Timestamp.h"

using Vec3 = std::array<float, 3>;

struct TimeTween {
    Timestamp start;
    Timestamp end;
    Vec3 from{0.0f, 0.0f, 0.0f};
    Vec3 to{0.0f, 0.0f, 0.0f};

    // Set a time from its parts; the total is recomputed.
    void setStart(int minutes, int seconds, int milliseconds);
    void setEnd(int minutes, int seconds, int milliseconds);
    // True when start <= t <= end and the two times differ: where callers evaluate.
    bool covers(uint32_t t) const;
};

// x * a + (1 - x) * b per component: x = 1 gives a, x = 0 gives b.
Vec3 lerp3(const Vec3& a, const Vec3& b, float x);
// Linear from `from` at start to `to` at end; not clamped.
Vec3 valueAt(const TimeTween& tween, uint32_t t);
// Quarter-cosine ease: easeOut starts fast and arrives slowly, otherwise the reverse.
Vec3 easedValueAt(const TimeTween& tween, uint32_t t, bool easeOut);
