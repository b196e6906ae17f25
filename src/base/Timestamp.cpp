/*
 * Splits a time into minutes, seconds and milliseconds beside one total, from text or from a
 * millisecond count, and prints it padded to fixed widths. Parsing asks only for three integers;
 * partsInRange is the stricter clock check.
 */
#include "base/Timestamp.h"

#include "base/TextUtils.h"

Timestamp::Timestamp(const std::string& text) {
    valid = true;
    StringTokenizer parts(text, ":");
    // Returning here leaves every number at the 0 its declaration gives it.
    if (parts.countTokens() != 3) {
        valid = false;
        return;
    }
    int* fields[3] = {&minutes, &seconds, &milliseconds};
    for (int* field : fields) {
        std::string part = parts.nextToken();
        if (isInteger(part))
            *field = toInt(part);
        else
            valid = false;
    }
    if (valid) {
        // Computed wide: huge parts would overflow int; the total wraps like the 32-bit clock.
        int64_t total = (static_cast<int64_t>(minutes) * 60 + seconds) * 1000 + milliseconds;
        totalMilliseconds = static_cast<int32_t>(static_cast<uint32_t>(total));
    } else {
        // Parts read before or after the bad one are cleared, so invalid text holds time 0.
        minutes = seconds = milliseconds = totalMilliseconds = 0;
    }
}

// 90500 splits into 1, 30 and 500.
Timestamp::Timestamp(uint32_t ms)
    : minutes(static_cast<int>(ms / 60000)), seconds(static_cast<int>((ms % 60000) / 1000)),
      milliseconds(static_cast<int>(ms % 1000)), totalMilliseconds(static_cast<int>(ms)) {}

std::string Timestamp::format() const {
    return "(" + padLeft(intToString(totalMilliseconds), 10) + ")-[" + text() + "]";
}

std::string Timestamp::text() const {
    return padLeft(intToString(minutes), 2) + ":" + padLeft(intToString(seconds), 2) + ":" +
           padLeft(intToString(milliseconds), 3);
}

// Minutes have no upper limit.
bool Timestamp::partsInRange() const {
    return valid && minutes >= 0 && seconds >= 0 && seconds < 60 && milliseconds >= 0 && milliseconds < 1000;
}
