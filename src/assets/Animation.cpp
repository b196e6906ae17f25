/*
 * Loads a camera path from text, samples it between keyframes and hands the result to the shared
 * camera. AnimationLoader::load reads the file, and parse checks the header and the declared count
 * against the lines present before it builds a keyframe; a refusal returns null with the reason in
 * `message`. During playback AnimationPlayer::update turns a time into a fraction of its interval,
 * Animation::sample blends neighbouring keyframes into `current`, and update copies `current` to
 * Camera::shared.
 */
#include "assets/Animation.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "assets/Camera.h"
#include "base/FileReader.h"
#include "base/RepeatedLog.h"
#include "base/TextUtils.h"

namespace {

constexpr const char* loadError = "Error while loading animation data\n";

std::vector<std::string> splitTokens(const std::string& text, const std::string& separators) {
    StringTokenizer tokenizer(text, separators);
    std::vector<std::string> tokens;
    while (tokenizer.hasMoreTokens())
        tokens.push_back(tokenizer.nextToken());
    return tokens;
}

// The lines of a text one at a time, as a tokenizer at line feeds gives them (lines of blanks
// dropped), without holding all of them: a large file then takes little more than its own size.
class Lines {
public:
    explicit Lines(const std::string& text) : text(text) {}
    // The next line into `line`; false after the last one.
    bool next(std::string& line) {
        while (at <= text.size()) {
            size_t end = text.find('\n', at);
            // A last line without a line feed ends at the text size; `at` then moves past it, so
            // further calls return false.
            if (end == std::string::npos)
                end = text.size();
            const size_t begin = at;
            at = end + 1;
            bool blank = true;
            for (size_t i = begin; i < end && blank; ++i)
                blank = isWhitespace(text[i]);
            // Blank lines never reach the parser, so they cannot shift the pairing of position and
            // angle lines.
            if (!blank) {
                line.assign(text, begin, end - begin);
                return true;
            }
        }
        return false;
    }

private:
    // Held by reference: the string must outlive this object and stay unchanged while lines are
    // read.
    const std::string& text;
    size_t at = 0;
};

// A line with too few tokens gives an empty string for the missing one instead of a read past the
// vector.
std::string field(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

// floor(c) as an index, with everything that is no usable index mapped below zero.
int64_t floorIndex(double c) {
    const double f = std::floor(c);
    // The negated test also catches NaN, which fails both comparisons and ends as the int minimum.
    // Values too large become the int maximum, which the callers' upper bound refuses. Casting
    // either directly would be undefined.
    if (!(f >= static_cast<double>(std::numeric_limits<int>::min()) &&
          f <= static_cast<double>(std::numeric_limits<int>::max())))
        return f > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return static_cast<int64_t>(f);
}

float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

float catmullRom(float p0, float p1, float p2, float p3, float f) {
    const float f2 = f * f;
    const float f3 = f2 * f;
    return 0.5f * (p0 * (-f + 2.0f * f2 - f3) + p1 * (2.0f - 5.0f * f2 + 3.0f * f3) +
                   p2 * (f + 4.0f * f2 - 3.0f * f3) + p3 * (-f2 + f3));
}

// Why a sample fell outside the path, for the line after "OUT OF RANGE".
std::string rangeCause(int64_t keyframes, int64_t needed, const char* mode, int64_t index) {
    // Tested first: with too few keyframes every x is refused, so the index explains nothing.
    if (keyframes < needed)
        return "(a path of " + std::to_string(keyframes) + " keyframes; " + mode + " sampling needs " +
               std::to_string(needed) + ")";
    return index < 0 ? "(sampled before the start of its path)" : "(sampled at the end of its path)";
}

} // namespace

void Animation::sample(float x) {
    // Signed, so that n - 1 and n - 4 go negative on a short path instead of wrapping, and the
    // range tests below refuse it.
    const int64_t n = static_cast<int64_t>(keyframes.size());
    if (mode == Linear) {
        // n keyframes make n - 1 segments. With n = 5 and x = 0.625, c is 2.5: halfway between
        // keyframes 2 and 3. At x = 1 the index is n - 1, which has no successor and is refused.
        const double c = static_cast<double>(n - 1) * static_cast<double>(x);
        const int64_t i = floorIndex(c);
        if (i >= n - 1 || i < 0) {
            RepeatedLog::write("OUT OF RANGE " + std::to_string(i) + "\n" + rangeCause(n, 2, "linear", i));
            return;
        }
        const float f = static_cast<float>(c - static_cast<double>(i));
        const Keyframe& a = keyframes[i];
        const Keyframe& b = keyframes[i + 1];
        // Angles blend as plain numbers: 350 to 10 turns back through 180, while 350 to 370
        // crosses 360.
        current = {lerp(a.x, b.x, f), lerp(a.y, b.y, f), lerp(a.z, b.z, f), lerp(a.pitch, b.pitch, f),
                   lerp(a.yaw, b.yaw, f)};
    } else if (mode == Spline) {
        // Each segment needs a neighbour on both sides, which leaves n - 3 of them. With n = 7 and
        // x = 0.625, c is 2.5: keyframes 2 to 5 are read and the point lies between 3 and 4. The
        // path thus starts at the second keyframe and ends towards the last but one.
        const double c = static_cast<double>(n - 3) * static_cast<double>(x);
        const int64_t i = floorIndex(c);
        if (i > n - 4 || i < 0) {
            RepeatedLog::write("OUT OF RANGE [" + std::to_string(n - 4) + "] -> " + std::to_string(i) + "\n" +
                               rangeCause(n, 4, "spline", i));
            return;
        }
        const float f = static_cast<float>(c - static_cast<double>(i));
        const Keyframe& p0 = keyframes[i];
        const Keyframe& p1 = keyframes[i + 1];
        const Keyframe& p2 = keyframes[i + 2];
        const Keyframe& p3 = keyframes[i + 3];
        current = {catmullRom(p0.x, p1.x, p2.x, p3.x, f), catmullRom(p0.y, p1.y, p2.y, p3.y, f),
                   catmullRom(p0.z, p1.z, p2.z, p3.z, f),
                   catmullRom(p0.pitch, p1.pitch, p2.pitch, p3.pitch, f),
                   catmullRom(p0.yaw, p1.yaw, p2.yaw, p3.yaw, f)};
    }
}

std::string Animation::toString() const {
    return "Animation { keyframes = " + intToString(static_cast<int>(keyframes.size())) + " }\n";
}

std::unique_ptr<Animation> AnimationLoader::fail(const std::string& reason) {
    message = loadError + reason;
    loaded = false;
    return nullptr;
}

std::string AnimationLoader::notFoundText(const std::string& path) {
    // The parentheses build a std::string first; two character pointers cannot be added.
    return loadError + ("File '" + path + "' not found!\n");
}

std::unique_ptr<Animation> AnimationLoader::load() {
    FileReader reader(path);
    if (!reader.opened) {
        // The not-found text ends with its own line end; the reason goes on the line after it.
        message = notFoundText(path);
        if (!reader.problem.empty())
            message += reader.reason().substr(1) + "\n";
        // Set here and not through fail(), which would put the loadError prefix in front a second
        // time.
        loaded = false;
        return nullptr;
    }
    std::string content = bytesToString(reader.bytes);
    // Swapping with an empty temporary releases the buffer; clear() would keep its capacity.
    std::vector<uint8_t>().swap(reader.bytes); // held once, as text
    return parse(std::move(content));
}

std::unique_ptr<Animation> AnimationLoader::parse(std::string content) {
    // Stored in the member first, because both Lines objects below refer to it until parsing ends.
    text = std::move(content);
    int64_t lineCount = 0;
    std::string line;
    for (Lines counting(text); counting.next(line);)
        ++lineCount;
    Lines lines(text);
    std::string header;
    // Empty content leaves `header` empty, so it is refused by the header check.
    lines.next(header);
    if (trim(header) != "VRLANI1")
        return fail("File : '" + path + "' have invalid header\n");

    std::string countLine;
    lines.next(countLine);
    // Only the second token counts; the word before it is not checked. The same holds for the
    // keyframe lines.
    const std::string countText = trim(field(splitTokens(countLine, " "), 1));
    const int count = toInt(countText);
    // Read as the format reads it, but a path without keyframes samples nothing every frame.
    if (!isInteger(countText))
        std::cout << "Warning : '" << path << "' has the keyframe count '" << countText
                  << "', which is no whole number: read as " << count << std::endl;
    // Must come before reserve(), where the cast to size_t would turn -1 into a huge size.
    if (count < 0)
        return fail("File : '" + path + "' declares a negative keyframe count (" + intToString(count) +
                    ")\n");
    // Two lines per keyframe after the header and the count; a count the file
    // cannot hold is refused before anything is made from it.
    const int64_t available = lineCount < 2 ? 0 : (lineCount - 2) / 2;
    // Nine lines that are not blank give (9 - 2) / 2 = 3 keyframes; the odd line left over is not
    // counted.
    if (count > available)
        return fail("File : '" + path + "' declares " + intToString(count) + " keyframes but holds only " +
                    intToString(static_cast<int>(available)) + "\n");

    if (count < available)
        std::cout << "Warning : '" << path << "' declares " << count << " keyframes but holds " << available
                  << "; the rest are not played" << std::endl;
    auto animation = std::make_unique<Animation>();
    if (count > 0)
        animation->keyframes.reserve(static_cast<size_t>(count));
    std::string positionLine, anglesLine;
    for (int k = 0; k < count; ++k) {
        // Both reads succeed, since count is at most `available`. Position comes first, then
        // angles, and the values fill Keyframe in its field order.
        lines.next(positionLine);
        lines.next(anglesLine);
        const std::vector<std::string> position = splitTokens(positionLine, " ");
        const std::vector<std::string> angles = splitTokens(anglesLine, " ");
        animation->keyframes.push_back({toFloat(field(position, 1)), toFloat(field(position, 2)),
                                        toFloat(field(position, 3)), toFloat(field(angles, 1)),
                                        toFloat(field(angles, 2))});
    }
    return animation;
}

void AnimationPlayer::update(uint32_t t) {
    if (animation == nullptr)
        return;
    const int64_t s = start.totalMilliseconds;
    const int64_t e = end.totalMilliseconds;
    const int64_t now = t;
    // Equal times would divide by zero. With end before start no time passes the first two tests,
    // so the animation never plays.
    if (now < s || now > e || e == s)
        return;
    // From 1000 to 5000, a time of 3000 gives 0.5.
    animation->sample(static_cast<float>(static_cast<double>(now - s) / static_cast<double>(e - s)));
    // The camera is set even when the sample was refused, as at exactly the end time; it then gets
    // the previous `current` again.
    Camera& camera = Camera::shared;
    camera.position = {animation->current.x, animation->current.y, animation->current.z};
    camera.pitch = animation->current.pitch;
    camera.yaw = animation->current.yaw;
}
