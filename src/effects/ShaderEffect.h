#pragma once
// A picture from a fragment shader the maker writes: one quad over the whole target, drawn with a
// program of the shader pool, blended as `blend` says (none, alpha, add).
//
// Every frame the program gets, each only when it has it (no missing-uniform line for these):
//   time        demo seconds                     localTime  seconds since this instance's start
//   resolution  pixels of the target (vec2)      beat       0 to 1 through each beat (sound bpm)
//   bar         bars of four beats since 0       kick       the beat latch's level, 0 to 1
//   spectrum    sampler: one row of `spectrumBands` log-spaced bands, 0 to 1 (the meters' values)
//   input0..3   samplers: pictures or framebuffers named by "input0".."input3" or setInput
//   input0Size..input3Size   their sizes in pixels (vec2)
// and the maker's own floats and vectors (effects/ShaderValues.h), set in the block and moved by
// the timeline. The picture is a function of the demo time: nothing carries over from frame to
// frame, so jumps, stills and captures at any rate agree.
//
// Uniform locations are kept per program and looked up again only when the program changes (a
// rehearsal compiles an edited shader into the same pool entry); the spectrum texture is uploaded
// only when its bands changed. A framebuffer input is emptied after the draw, as every effect that
// reads one does, so that its next frame starts black. What the script gets wrong (a shader or an
// input that names nothing, a framebuffer it both reads and draws into, a value of the wrong size)
// is refused at load and at --check by checkScript; a uniform the program lacks is a --check
// warning, and a line on the log once per program in a run.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/FrequencyEffect.h"
#include "effects/ShaderValues.h"
#include "effects/SpectrumMeter.h"
#include "runtime/Effect.h"

class FrameBufferObject;
class Shader;
class Texture;

class ShaderEffect : public Effect {
public:
    static constexpr int inputCount = 4;
    static constexpr int spectrumBands = 32;
    enum class Blend { None, Alpha, Add };

    ShaderEffect();
    ~ShaderEffect() override;

    void draw(uint32_t time) override;
    // reset, then "shader", "blend", "input0".."input3" and "uniforms".
    void init() override;
    // The inputs and values back to those of the block.
    void reset() override;
    // setRenderTarget (p2), setInput (p2 index, p3 name), set (p2 name, p3 numbers), tween and
    // smoothTween (p2 end time, p3 name, p4 from, p5 to).
    void callMethod(std::string method, ParameterGroup* group) override;
    std::unique_ptr<Effect> clone() const override;
    std::vector<ShaderUse> shaderUses(const ParameterGroup& group) const override;
    ScriptProblem checkScript(const std::string& instance, const ParameterGroup& block,
                              const std::vector<ScriptCall>& calls,
                              const ParameterGroupSet& resources) const override;

    // The names the engine sets, which the maker's values may not take.
    static const std::vector<std::string>& engineUniforms();
    // Beat (0 to 1 through each beat) and bar (bars of four beats since 0) at a demo time for a
    // tempo in beats per minute; both 0 without one.
    static void beatAndBar(uint32_t time, double bpm, float& beat, float& bar);
    // The kick for the latch's band level and threshold: 0 below half the threshold, 1 from the
    // threshold on (where the latch closes), smooth between.
    static float kickLevel(float level, float threshold);
    // A band's value from a meter column's level: a full meter (all its LEDs lit) is 1.
    static float bandValue(float level);

    struct Input {
        std::string name = "none";
        Texture* picture = nullptr;               // owned by the texture pool
        FrameBufferObject* framebuffer = nullptr; // owned by the framebuffer pool
    };

    Shader* shader = nullptr; // owned by the shader pool
    Blend blend = Blend::None;
    std::array<Input, inputCount> inputs;
    std::vector<ShaderValues::Value> values;
    // The bands the spectrum texture holds, 0 to 255.
    std::array<uint8_t, spectrumBands> uploadedBands{};
    // Spectrum uploads since init, for the benchmark and the tests.
    int spectrumUploads = 0;

private:
    // Where the program keeps each uniform the effect sets; -1 for what it lacks.
    struct Locations {
        int time = -1, localTime = -1, resolution = -1, beat = -1, bar = -1, kick = -1, spectrum = -1;
        std::array<int, inputCount> input{-1, -1, -1, -1};
        std::array<int, inputCount> inputSize{-1, -1, -1, -1};
        std::vector<int> values; // one per value
    };

    // The input of that name: a picture, else a framebuffer; "none" for no input.
    static Input findInput(const std::string& name);
    // Looks the locations up for the current program, and says once which values it lacks.
    void locateUniforms();
    void setEngineUniforms(uint32_t time, int width, int height);
    void bindInputs();
    // The bands of the music at this frame on their unit, sent only when they changed.
    void bindSpectrum();
    // The script's beat latch, whose band and threshold the kick follows; none without one.
    FrequencyEffect* scriptLatch();
    float kickAt();
    void unbindTextures();

    std::string shaderName;
    std::array<Input, inputCount> blockInputs;
    std::vector<ShaderValues::Value> blockValues;
    double bpm = 0.0;
    Locations locations;
    uint32_t locatedProgram = 0;
    int boundUnits = 0; // texture units bound by this frame's draw
    SpectrumMeter meter;
    FrequencyEffect latch; // reads the band as the script's latch does, without notifying anyone
    bool latchLooked = false;
    FrequencyEffect* followed = nullptr; // owned by the instance pool
    std::unique_ptr<Texture> spectrumTexture;
    bool spectrumFilled = false;
    ProblemReport shaderProblem;
    ProblemReport uniformProblem;
    ProblemReport inputProblem;
};
