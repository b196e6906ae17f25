#pragma once
// Readable names for the cases of parameterised suites: the case's position and a label made of
// its letters and digits ("3_01_23_500"), so that ctest lists what each case is about.
#include <cctype>
#include <string>

inline std::string caseName(size_t index, const std::string& label) {
    std::string name = std::to_string(index) + (label.empty() ? "_empty" : "_");
    for (char c : label)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
