#pragma once
// The contract between the engine and every effect class.
//
// - The registry (app/EffectRegistry.cpp) holds one template per class; the loader clones one
//   instance per effect block, sets `params` to the block's parameter group and calls `init` once,
//   before the music starts. `init` builds the heavy state (geometry, buffers) and looks resources
//   up in the current pools (assets/CurrentPools.h), the one way an effect reaches a pool; a missing
//   resource is reported once on the log and the effect then draws nothing of it.
// - `reset` puts the animated state back (a start event calls it before the effect runs again).
// - `draw(t)` runs every frame while the effect is in the action pool, in layer order, with its
//   `renderTarget` bound around it and the demo time t in ms. It may change the matrices only inside
//   a push/pop pair (ScreenSpaceGuard for screen space) and leaves the matrix mode GL_MODELVIEW; it
//   disables blending and any texture or program it enabled, unless its description says otherwise.
// - `callMethod` runs when a timeline "modify" event fires, with the event's argument group (p1 is
//   the event time); unknown names are ignored. `musicEvent` runs on a beat, from FrequencyEffect.
// - The effect owns what it builds; `params`, resources and `renderTarget` belong to their pools.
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
