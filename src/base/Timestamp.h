#pragma once
// A "mm:ss:mmm" time of the script language, and its fixed-width log form.
#include <cstdint>
#include <string>

class Timestamp {
public:
    Timestamp() = default;
    explicit Timestamp(const std::string& text);
    explicit Timestamp(uint32_t milliseconds);

    std::string format() const;
    // The script form, "mm:ss:mmm".
    std::string text() const;
    // Valid, and each part within its clock range: seconds to 59, milliseconds to 999, none
    // negative. "00:10:5000" is valid but reads as 15 s, which is seldom what was meant.
    bool partsInRange() const;

    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
    int totalMilliseconds = 0;
    bool valid = true;
};
