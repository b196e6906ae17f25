#pragma once
// The maker's own uniforms of a ShaderEffect: floats and vectors of up to four, declared in the
// instance's block with their first value and moved by the timeline.
//
//   uniforms = speed 0.5, tint 1.0 0.4 0.2;          (the block: name and 1 to 4 numbers, by ",")
//   plasma.set(00:04:000, speed, 2.0);              (from that time on)
//   plasma.tween(00:04:000, 00:08:000, tint, 1.0 0.4 0.2, 0.2 0.4 1.0);   (linear between them)
//   plasma.smoothTween(...)                         (the same, easing in and out)
//
// A value is a function of the demo time and of the calls fired up to it: the latest call of a
// name decides it (a set holds from its time on, a tween runs from its event time to its end time
// and holds its end value after), so jumps, stills and captures at any rate agree. Parsing and
// evaluation only, no GL: the effect uploads what `at` gives.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ShaderValues {

constexpr int maxComponents = 4;
using Numbers = std::array<float, maxComponents>;

struct Value {
    std::string name;
    int components = 1; // 1 to 4: a float or a vec2 to vec4
    Numbers from{};
    Numbers to{};
    uint32_t start = 0; // the span of the latest tween; a set has start == end
    uint32_t end = 0;
    bool smooth = false;

    // Holds `numbers` from `time` on.
    void set(uint32_t time, const Numbers& numbers);
    // Runs from `a` at `from` to `b` at `until`, linearly or easing in and out (smoothstep).
    void tween(uint32_t from, uint32_t until, const Numbers& a, const Numbers& b, bool eased);
    // The value at demo time t (the first `components` entries count).
    Numbers at(uint32_t t) const;
};

// "1.0 0.4 0.2": one to four numbers (a decimal point is not needed) separated by blanks; false
// with the reason in `problem`.
bool parseNumbers(const std::string& text, Numbers& numbers, int& components, std::string& problem);
// The block's list, "name n ..., name n ...", or "none" for no values; false with the reason. A
// name is a GLSL name, given once, and none of `reserved` (the ones the engine sets).
bool parseList(const std::string& text, const std::vector<std::string>& reserved, std::vector<Value>& values,
               std::string& problem);
// A GLSL name: a letter or "_" first, then letters, digits and "_", not starting with "gl_".
bool isUniformName(const std::string& text);

} // namespace ShaderValues
