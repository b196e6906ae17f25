#pragma once
// Keyframe paths of the VRLANI1 text format, and the player that flies the shared camera along one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Timestamp.h"

struct Keyframe {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float pitch = 0.0f; // degrees
    float yaw = 0.0f;   // degrees
};

class Animation {
public:
    enum Mode { Linear = 0, Spline = 1 };

    // Sets `current` from the path at x in [0, 1]; outside the path it prints
    // an "OUT OF RANGE" line and leaves `current` as it was.
    void sample(float x);
    std::string toString() const;

    std::vector<Keyframe> keyframes;
    Keyframe current;
    int mode = Linear;
};

class AnimationLoader {
public:
    explicit AnimationLoader(const std::string& path) : path(path) {}

    // The message when the file cannot be opened.
    static std::string notFoundText(const std::string& path);
    // Reads the file at `path`; null with `message` set when it fails.
    std::unique_ptr<Animation> load();
    // The same from text already in memory.
    std::unique_ptr<Animation> parse(std::string content);

    std::string path;
    std::string text;
    std::string message;
    bool loaded = true;

private:
    std::unique_ptr<Animation> fail(const std::string& reason);
};

// Plays an animation on the shared Camera between two demo times.
class AnimationPlayer {
public:
    explicit AnimationPlayer(Animation* animation) : animation(animation) {}

    // Inside [start, end] samples the path at the elapsed fraction and gives the
    // camera the sampled position and angles; outside it does nothing.
    void update(uint32_t t);

    Animation* animation;
    Timestamp start;
    Timestamp end;
};
