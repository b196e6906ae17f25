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

std::string field(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}

// floor(c) as an index, with everything that is no usable index mapped below zero.
int64_t floorIndex(double c) {
    const double f = std::floor(c);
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
    if (keyframes < needed)
        return "(a path of " + std::to_string(keyframes) + " keyframes; " + mode + " sampling needs " +
               std::to_string(needed) + ")";
    return index < 0 ? "(sampled before the start of its path)" : "(sampled at the end of its path)";
}

} // namespace

void Animation::sample(float x) {
    const int64_t n = static_cast<int64_t>(keyframes.size());
    if (mode == Linear) {
        const double c = static_cast<double>(n - 1) * static_cast<double>(x);
        const int64_t i = floorIndex(c);
        if (i >= n - 1 || i < 0) {
            RepeatedLog::write("OUT OF RANGE " + std::to_string(i) + "\n" + rangeCause(n, 2, "linear", i));
            return;
        }
        const float f = static_cast<float>(c - static_cast<double>(i));
        const Keyframe& a = keyframes[i];
        const Keyframe& b = keyframes[i + 1];
        current = {lerp(a.x, b.x, f), lerp(a.y, b.y, f), lerp(a.z, b.z, f), lerp(a.pitch, b.pitch, f),
                   lerp(a.yaw, b.yaw, f)};
    } else if (mode == Spline) {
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
    return loadError + ("File '" + path + "' not found!\n");
}

std::unique_ptr<Animation> AnimationLoader::load() {
    FileReader reader(path);
    if (!reader.opened) {
        // The not-found text ends with its own line end; the reason goes on the line after it.
        message = notFoundText(path);
        if (!reader.problem.empty())
            message += reader.reason().substr(1) + "\n";
        loaded = false;
        return nullptr;
    }
    return parse(bytesToString(reader.bytes));
}

std::unique_ptr<Animation> AnimationLoader::parse(const std::string& content) {
    text = content;
    const std::vector<std::string> lines = splitTokens(text, "\n");
    if (trim(field(lines, 0)) != "VRLANI1")
        return fail("File : '" + path + "' have invalid header\n");

    const int count = toInt(field(splitTokens(field(lines, 1), " "), 1));
    if (count < 0)
        return fail("File : '" + path + "' declares a negative keyframe count (" + intToString(count) +
                    ")\n");
    // Two lines per keyframe after the header and the count; a count the file
    // cannot hold is refused before anything is made from it.
    const int64_t available = lines.size() < 2 ? 0 : static_cast<int64_t>(lines.size() - 2) / 2;
    if (count > available)
        return fail("File : '" + path + "' declares " + intToString(count) + " keyframes but holds only " +
                    intToString(static_cast<int>(available)) + "\n");

    auto animation = std::make_unique<Animation>();
    if (count > 0)
        animation->keyframes.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const std::vector<std::string> position = splitTokens(lines[2 + 2 * k], " ");
        const std::vector<std::string> angles = splitTokens(lines[3 + 2 * k], " ");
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
    if (now < s || now > e || e == s)
        return;
    animation->sample(static_cast<float>(static_cast<double>(now - s) / static_cast<double>(e - s)));
    Camera& camera = Camera::shared;
    camera.position = {animation->current.x, animation->current.y, animation->current.z};
    camera.pitch = animation->current.pitch;
    camera.yaw = animation->current.yaw;
}
