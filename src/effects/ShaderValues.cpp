/*
 * Turns the text of a block or a timeline call into named groups of one to four floats, and works
 * out their value at a demo time. parseList reads a whole block: isUniformName judges each name,
 * parseNumbers reads what follows it, and the result is stored as a set at time 0. Later sets and
 * tweens overwrite the same fields, so a value remembers only its latest change. The parsers stop
 * at the first mistake and return false with the reason, and their output may then be partly
 * filled.
 */
#include "effects/ShaderValues.h"

#include <algorithm>

#include "base/TextUtils.h"

namespace ShaderValues {

namespace {
// What separates the numbers of one value; a value written over two lines keeps its line break.
const char* const blanks = " \t\r\n";
} // namespace

void Value::set(uint32_t time, const Numbers& numbers) {
    from = numbers;
    to = numbers;
    start = time;
    end = time;
    smooth = false;
}

void Value::tween(uint32_t fromTime, uint32_t until, const Numbers& a, const Numbers& b, bool eased) {
    from = a;
    to = b;
    start = fromTime;
    end = until;
    smooth = eased;
}

Numbers Value::at(uint32_t t) const {
    // A set has start == end, so it is answered here for every t, even one before its start. The
    // test also keeps the division below from a span of zero.
    if (end <= start || t >= end)
        return to;
    if (t <= start)
        return from;
    // With start 4000, end 8000 and t 5000, x is 0.25; eased it becomes 0.25 * 0.25 * 2.5 =
    // 0.15625. The division is done in double because a float cannot hold every large millisecond
    // count exactly.
    float x = static_cast<float>(static_cast<double>(t - start) / static_cast<double>(end - start));
    if (smooth)
        x = x * x * (3.0f - 2.0f * x);
    Numbers value{};
    for (int i = 0; i < maxComponents; ++i)
        value[static_cast<size_t>(i)] =
            from[static_cast<size_t>(i)] + (to[static_cast<size_t>(i)] - from[static_cast<size_t>(i)]) * x;
    return value;
}

bool parseNumbers(const std::string& text, Numbers& numbers, int& components, std::string& problem) {
    StringTokenizer words(text, blanks);
    components = words.countTokens();
    numbers = Numbers{};
    if (components < 1 || components > maxComponents) {
        problem = "'" + clipEcho(trim(text)) + "' is not 1 to 4 numbers";
        return false;
    }
    for (int i = 0; i < components; ++i) {
        const std::string word = words.nextToken();
        if (!isFloat(word) && !isInteger(word)) {
            problem = "'" + clipEcho(word) + "' is not a number";
            return false;
        }
        numbers[static_cast<size_t>(i)] = toFloat(word);
    }
    return true;
}

bool isUniformName(const std::string& text) {
    if (text.empty() || text.rfind("gl_", 0) == 0)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        // A digit passes only from the second character on, so "a1" is a name and "1a" is not.
        if (!letter && !(i > 0 && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

bool parseList(const std::string& text, const std::vector<std::string>& reserved, std::vector<Value>& values,
               std::string& problem) {
    values.clear();
    if (trim(text) == "none")
        return true;
    StringTokenizer entries(text, ",");
    if (!entries.hasMoreTokens()) {
        problem = "no values: write 'name number ...' entries separated by ',', or none";
        return false;
    }
    while (entries.hasMoreTokens()) {
        const std::string entry = trim(entries.nextToken());
        StringTokenizer words(entry, blanks);
        Value value;
        value.name = words.hasMoreTokens() ? words.nextToken() : std::string();
        if (!isUniformName(value.name)) {
            problem = "'" + clipEcho(entry) + "' does not start with a uniform's name (letters, digits, _)";
            return false;
        }
        if (std::find(reserved.begin(), reserved.end(), value.name) != reserved.end()) {
            problem = "'" + value.name + "' is set by the engine";
            return false;
        }
        for (const Value& earlier : values)
            if (earlier.name == value.name) {
                problem = "'" + value.name + "' is given twice";
                return false;
            }
        std::string numbers;
        // The remaining words are joined again for parseNumbers: "tint 1.0 0.4 0.2" leaves "1.0
        // 0.4 0.2 " and gives 3 components.
        while (words.hasMoreTokens())
            numbers += words.nextToken() + " ";
        Numbers first{};
        if (!parseNumbers(numbers, first, value.components, problem)) {
            // With nothing after the name, parseNumbers could only quote an empty text, so a
            // clearer reason takes its place.
            problem = "'" + value.name + "': " + (numbers.empty() ? "no number after the name" : problem);
            return false;
        }
        value.set(0, first);
        values.push_back(value);
    }
    return true;
}

} // namespace ShaderValues
