#pragma once
// The contract between the engine and every effect class.
#include <cstdint>
#include <memory>
#include <string>

class ParameterGroup;
class FrameBufferObject;

class Effect {
public:
    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual void draw(uint32_t time);
    virtual void init() {}
    virtual void reset() {}
    virtual void callMethod(std::string method, ParameterGroup* params);
    virtual void musicEvent();
    // A new object of the same class in its constructor state.
    virtual std::unique_ptr<Effect> clone() const;

    ParameterGroup* params = nullptr;
    uint32_t startTime = 0;
    uint32_t methodTime = 0;
    uint32_t lastDrawTime = 0;
    FrameBufferObject* renderTarget = nullptr;
};
