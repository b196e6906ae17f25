#pragma once
// The small text kit every parser of the script language is built from.
// All operations work on byte strings; whitespace is exactly " \t\n\r".
#include <cstdint>
#include <string>
#include <vector>

class StringTokenizer {
public:
    explicit StringTokenizer(const std::string& text);
    StringTokenizer(const std::string& text, const std::string& separators);
    StringTokenizer(const std::string& text, const std::string& separators, bool keepSeparators);

    int countTokens() const { return tokenCount; }
    bool hasMoreTokens() const { return hasMore; }
    std::string nextToken();
    void skipToken();

private:
    void tokenize();
    void flush(std::string& run);

    int tokenCount = 0;
    int cursor = 0;
    std::vector<std::string> tokens;
    std::string separators;
    std::string text;
    bool hasMore = false;
    bool keepSeparators = false;
};

bool isWhitespace(char c);
std::string trim(std::string text);
bool isInteger(std::string text);
bool isFloat(std::string text);
bool isBool(std::string text);
int toInt(std::string text);
float toFloat(std::string text);
std::string intToString(int value);
std::string unsignedToString(unsigned value);
std::string floatToString(float value);
std::string padLeft(std::string text, int width);
bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);
std::string bytesToString(const std::vector<uint8_t>& bytes);
// A text of the script echoed in a message: as it is up to 200 bytes, otherwise its first 200 bytes
// and " …(N bytes)", so that a huge file does not flood the log.
std::string clipEcho(const std::string& text);
// The number of single-byte insertions, deletions and substitutions that turn a into b.
int editDistance(const std::string& a, const std::string& b);
std::vector<uint8_t> copyBytes(const std::vector<uint8_t>& bytes);
