#pragma once
// The contract between the engine and every effect class.
//
// - The registry (app/EffectRegistry.cpp) holds one template per class; the loader clones one
//   instance per effect block, sets `params` to the block's parameter group and calls `init` once,
//   before the music starts. `init` builds the heavy state (geometry, buffers) and looks resources
//   up in the current pools (runtime/EffectResources.h), the one way an effect reaches a pool; a missing
//   resource is reported once on the log and the effect then draws nothing of it.
// - `reset` puts the animated state back (a start event calls it before the effect runs again).
// - `draw(t)` runs every frame while the effect is in the action pool, in layer order, with its
//   `renderTarget` bound around it and the demo time t in ms. It may change the matrices only inside
//   a push/pop pair (ScreenSpaceGuard for screen space) and leaves the matrix mode GL_MODELVIEW; it
//   disables blending and any texture or program it enabled, unless its description says otherwise.
// - `advanceTo(t)` brings what the effect accumulates from frame to frame (scrolls, turns, ramps,
//   camera flights, spectrum-driven heights) to where draw(t) would leave it, without drawing and
//   without GL. A start position replays the show through it (runtime/ShowReplay.h); `draw` takes
//   the same steps in the same order. Effects whose picture follows the time alone keep the base.
// - `callMethod` runs when a timeline "modify" event fires, with the event's argument group (p1 is
//   the event time); unknown names are ignored. `musicEvent` runs on a beat, from FrequencyEffect.
// - The effect owns what it builds; `params`, resources and `renderTarget` belong to their pools.
//
// The protected steps below are the ones every class shares; a class uses them instead of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ParameterGroup;
class ParameterGroupSet;
class FrameBufferObject;

// A program an effect draws with (its name in the shader pool) and the float uniforms the effect
// sets on it. A float the program lacks is reported on every frame of the run, so --check names it
// once. (Vectors and samplers a program may leave out: their setters are silent.)
struct ShaderUse {
    ShaderUse(std::string shader, std::vector<std::string> floatUniforms, std::vector<int> components = {})
        : shader(std::move(shader)), floatUniforms(std::move(floatUniforms)),
          components(std::move(components)) {}

    std::string shader;
    std::vector<std::string> floatUniforms;
    // When given, one per float uniform: the components the effect sets (1 to 4, a vector), or 0
    // for a sampler, which only has to be there. Empty: every one a plain float.
    std::vector<int> components;
};

// One timeline call on an instance, as its class's own check of the script sees it.
struct ScriptCall {
    uint32_t time = 0;
    std::string method;                        // a method of the class, or "start" / "stop"
    const ParameterGroup* arguments = nullptr; // p1, p2, ... as the event holds them
    int line = 0;                              // the script's line of the call, 0 when unknown
};

// What a class finds wrong with one instance's block or calls: the load (and --check) fails with
// the text, at the line of the call (an index into the calls) or of the block's parameter.
struct ScriptProblem {
    std::string text;      // empty: nothing wrong
    int call = -1;         // the call at fault, -1 when it is the block
    std::string parameter; // the block's parameter at fault, when call is -1
};

class Effect {
public:
    Effect() = default;
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    virtual void draw(uint32_t time);
    virtual void advanceTo(uint32_t time) { (void)time; }
    virtual void init() {}
    virtual void reset() {}
    virtual void callMethod(std::string method, ParameterGroup* params);
    virtual void musicEvent();
    // A new object of the same class in its constructor state.
    virtual std::unique_ptr<Effect> clone() const;
    // The programs an instance with these parameters draws with; none for classes without shaders.
    virtual std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const {
        (void)group;
        return {};
    }

    // Checks the instance's block and its timeline calls (in time order) against what the class
    // needs, beyond the types the definition file gives; `resources` are the script's system and
    // resource blocks. The first problem found; an empty text when there is none. Run by the
    // timeline parser, at load and at --check.
    virtual ScriptProblem checkScript(const std::string& instance, const ParameterGroup& block,
                                      const std::vector<ScriptCall>& calls,
                                      const ParameterGroupSet& resources) const {
        (void)instance, (void)block, (void)calls, (void)resources;
        return {};
    }

    // One frame at 60 frames/s, ms: the rate the per-frame steps were tuned at.
    static constexpr float referenceFrame = 1000.0f / 60.0f;

    ParameterGroup* params = nullptr;
    uint32_t startTime = 0;
    uint32_t methodTime = 0;
    uint32_t lastDrawTime = 0;
    FrameBufferObject* renderTarget = nullptr;

protected:
    // The milliseconds since the previous draw. A gap over a second (the very first draw, a pause,
    // a jump, a clock that went back) counts as one ordinary frame of 16 ms, plus the time since
    // the effect's start when that start lies less than a second back.
    float frameStep(uint32_t time) const;
    // A step that was tuned per frame at 60 frames/s, scaled for a frame of dt ms: the step itself
    // at 60 frames/s, so that faster or slower screens move it the same per second.
    static float perFrame(float step, float dt) { return step * dt / referenceFrame; }
    // The text of one of the effect's parameters; empty without params or without that entry.
    std::string parameter(const std::string& name) const;
    // True when the script's block sets the parameter itself, not through its definition's default.
    bool parameterGiven(const std::string& name) const;
    // The instance's script name; empty before params is set.
    std::string instanceName() const;
    // "Class 'name' : ", the start of every line an effect writes about itself.
    std::string logPrefix(const std::string& className) const;
    // The "setRenderTarget" method: the framebuffer of that name when the framebuffer pool holds
    // it, otherwise none (the screen). With reportMissing the pool's own line reports a missing name.
    void setRenderTarget(const std::string& framebufferName, bool reportMissing = false);
};

// A problem that keeps an effect (or a part of it) from drawing, written to the log once: the same
// problem is not written again frame after frame, and a new one is.
class ProblemReport {
public:
    // True when there is a problem, so the caller skips what needs the missing part; the line is
    // written unless it is the one written last. An empty problem (all there) is forgotten, so a
    // problem that comes back is written again.
    bool report(const std::string& problem);
    // The next problem is written even when it is the last one again (a new name was given).
    void forget() { last.clear(); }

private:
    std::string last;
};
