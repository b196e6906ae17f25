/*
 * Splits, tests, converts and compares byte strings. StringTokenizer cuts its whole text in the
 * constructor, and nextToken and skipToken then only move a cursor over the stored tokens. The
 * checks are separate from the conversions: isInteger and isFloat judge the spelling, while toInt
 * and toFloat take a leading number and fall back to zero.
 */
#include "base/TextUtils.h"

#include <algorithm>
#include <sstream>

StringTokenizer::StringTokenizer(const std::string& text) : StringTokenizer(text, " ", false) {}

StringTokenizer::StringTokenizer(const std::string& text, const std::string& separators)
    : StringTokenizer(text, separators, false) {}

StringTokenizer::StringTokenizer(const std::string& text, const std::string& separators, bool keepSeparators)
    : separators(separators), text(text), keepSeparators(keepSeparators) {
    tokenize();
}

// Called at each separator and once at the end. The run is emptied even when nothing was stored,
// so the next token starts fresh.
void StringTokenizer::flush(std::string& run) {
    // Runs of blanks only are dropped, but kept tokens keep their blanks.
    if (!trim(run).empty())
        tokens.push_back(run);
    run.clear();
}

void StringTokenizer::tokenize() {
    std::string run;
    // With no separators the whole text is one token, unless it is blank.
    if (separators.empty()) {
        run = text;
    } else {
        for (char c : text) {
            if (separators.find(c) != std::string::npos) {
                flush(run);
                // A kept separator bypasses flush, so even a blank one becomes a token. "a,,b"
                // gives "a", ",", ",", "b" when kept and "a", "b" otherwise.
                if (keepSeparators)
                    tokens.emplace_back(1, c);
            } else {
                run.push_back(c);
            }
        }
    }
    flush(run);
    tokenCount = static_cast<int>(tokens.size());
    cursor = 0;
    hasMore = tokenCount > 0;
}

// Past the last token it returns "", so callers need hasMoreTokens or countTokens to notice the
// end.
std::string StringTokenizer::nextToken() {
    if (!hasMore)
        return std::string();
    std::string token = tokens[cursor++];
    if (cursor == tokenCount)
        hasMore = false;
    return token;
}

void StringTokenizer::skipToken() {
    ++cursor;
    if (cursor >= tokenCount)
        hasMore = false;
}

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trim(std::string text) {
    size_t begin = 0;
    while (begin < text.size() && isWhitespace(text[begin]))
        ++begin;
    size_t end = text.size();
    while (end > begin && isWhitespace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Checks digits only, not range, and a leading plus or blank is refused.
bool isInteger(std::string text) {
    if (text.empty())
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Needs digits on both sides of a point: "-1.5" passes, while "5", ".5" and "1e5" do not.
bool isFloat(std::string text) {
    if (text.empty())
        return false;
    if (text[0] == '-')
        text.erase(0, 1);
    StringTokenizer parts(text, ".");
    if (parts.countTokens() != 2)
        return false;
    std::string whole = parts.nextToken();
    std::string fraction = parts.nextToken();
    return isInteger(whole) && isInteger(fraction);
}

bool isBool(std::string text) {
    return text == "true" || text == "false";
}

// Stops at the first character that does not fit, so "12abc" gives 12. Text without a number, or a
// number too large for int, gives 0.
int toInt(std::string text) {
    std::istringstream in(text);
    int value = 0;
    if (!(in >> value))
        return 0;
    return value;
}

float toFloat(std::string text) {
    std::istringstream in(text);
    float value = 0.0f;
    if (!(in >> value))
        return 0.0f;
    return value;
}

std::string intToString(int value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string unsignedToString(unsigned value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Default stream formatting keeps six significant digits: 1234567 becomes "1.23457e+06".
std::string floatToString(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// "7" at width 3 becomes "007"; longer text is never cut.
std::string padLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

std::string bytesToString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> copyBytes(const std::vector<uint8_t>& bytes) {
    return bytes;
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The length test must come first: the subtraction below would wrap around for a longer
    // suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string clipEcho(const std::string& text) {
    constexpr size_t limit = 200;
    if (text.size() <= limit)
        return text;
    return text.substr(0, limit) + " \u2026(" + std::to_string(text.size()) + " bytes)";
}

// Keeps one row of the usual distance table: row[j] is the cost of turning the part of a read so
// far into the first j bytes of b. For "ab" and "b" the row goes 0 1, then 1 1, then 2 1, so the
// answer is 1.
int editDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, because the next column needs it as its diagonal.
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
