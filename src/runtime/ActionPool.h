#pragma once
// The running effects, drawn each frame by layer (0..100), then by name.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Effect;

class ActionPool {
public:
    void add(const std::string& name, Effect* effect, int32_t layer);
    void remove(const std::string& name);
    void drawAll(uint32_t time);
    // A frame without drawing: every running effect advances to the time, in draw order.
    void advanceAll(uint32_t time);
    std::string toString() const;

    // Keys of the running effects in draw order ("007_tunnel").
    std::vector<std::string> runningKeys() const;

private:
    std::map<std::string, Effect*> running;
    std::map<std::string, std::string> aliases;
};
