#pragma once
// The running effects, drawn each frame by layer (0..100), then by name.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Effect;

class ActionPool {
public:
    void add(const std::string& name, Effect* effect, int32_t layer);
    void remove(const std::string& name);
    // Called after each effect's draw with its key ("007_tunnel") and the effect (--profile).
    using DrawnHook = std::function<void(const std::string& key, const Effect& effect)>;
    void drawAll(uint32_t time, const DrawnHook& afterEach = nullptr);
    // A frame without drawing: every running effect advances to the time, in draw order.
    void advanceAll(uint32_t time);
    std::string toString() const;

    // Keys of the running effects in draw order ("007_tunnel").
    std::vector<std::string> runningKeys() const;
    // The running effects by key, in draw order.
    const std::map<std::string, Effect*>& entries() const { return running; }

private:
    std::map<std::string, Effect*> running;
    std::map<std::string, std::string> aliases;
};
