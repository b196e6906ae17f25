/*
 * Draws one shader program as a flat layer over the current viewport and feeds it the clock,
 * tempo, kick, spectrum, input pictures and the script's own values. init reads the block into
 * blockInputs and blockValues, reset copies those into the live inputs and values, and the
 * timeline's calls then change the live ones through callMethod. draw looks up uniform locations
 * when the program changes, sets the uniforms, binds textures from unit 0 upwards, draws the quad
 * and unbinds them again. checkScript replays the same calls over the script's names beforehand
 * and reports mistakes that callMethod would pass over in silence, so the two must read the same
 * parameter keys.
 */
#include "effects/ShaderEffect.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "assets/FrameBufferObject.h"
#include "assets/ScreenSpace.h"
#include "assets/Shader.h"
#include "assets/Texture.h"
#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/EffectResources.h"
#include "script/ParameterGroup.h"
#include "script/Tempo.h"

namespace {

// The spectrum's texture unit, after the inputs'.
constexpr int spectrumUnit = ShaderEffect::inputCount;

// The band and threshold the show's latch uses on its music (docs/music.md), for a script that
// runs no latch of its own.
constexpr int32_t showLatchValues = 512;
constexpr int32_t showLatchBandStart = 1;
constexpr int32_t showLatchBandEnd = 4;
constexpr float showLatchThreshold = 0.11f;

// This text is both the block's parameter and the sampler's name in the program, so changing it
// breaks scripts and shaders alike.
std::string inputParameter(int i) {
    return "input" + intToString(i);
}

std::string inputSizeName(int i) {
    return "input" + intToString(i) + "Size";
}

// A negative time is held at 0: cast straight to unsigned, -1 ms would become 4294967295 ms, some
// 49 days.
uint32_t timeOf(const ParameterGroup& group, const char* key) {
    return static_cast<uint32_t>(std::max<int64_t>(Timestamp(group.get(key)).totalMilliseconds, 0));
}

// "a float", "a vec3": how a program declares a uniform of that many float components.
std::string declaredAs(int components) {
    if (components == 1)
        return "a float";
    if (components >= 2 && components <= 4)
        return "a vec" + intToString(components);
    return "no float or vector";
}

} // namespace

ShaderEffect::ShaderEffect() = default;
ShaderEffect::~ShaderEffect() = default;

std::unique_ptr<Effect> ShaderEffect::clone() const {
    // Nothing of this instance goes over: the new one is bare and has no shader until its own
    // init.
    return std::make_unique<ShaderEffect>();
}

// Built on the first call and then shared. init, shaderUses and checkScript all hand this same
// list to parseList, so a uniform added to the engine has to be named here too.
const std::vector<std::string>& ShaderEffect::engineUniforms() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"time", "localTime", "resolution", "beat",
                                         "bar",  "kick",      "spectrum"};
        for (int i = 0; i < inputCount; ++i) {
            list.push_back(inputParameter(i));
            list.push_back(inputSizeName(i));
        }
        return list;
    }();
    return names;
}

// beat is the fraction of the current beat and bar a running count of bars of four beats. At 120
// beats per minute, 1250 ms are 2.5 beats: beat is 0.5 and bar 0.625. Without a positive tempo
// both stay 0. The sum is done in double so that the fraction stays fine late in a long show.
void ShaderEffect::beatAndBar(uint32_t time, double beatsPerMinute, float& beat, float& bar) {
    if (beatsPerMinute <= 0.0) {
        beat = 0.0f;
        bar = 0.0f;
        return;
    }
    const double beats = static_cast<double>(time) * beatsPerMinute / 60000.0;
    beat = static_cast<float>(beats - std::floor(beats));
    bar = static_cast<float>(beats / 4.0);
}

// Rises smoothly from 0 at half the threshold to 1 at the threshold. With a threshold of 0.11, a
// level of 0.0825 lies midway: x is 0.5 and so is the result.
float ShaderEffect::kickLevel(float level, float threshold) {
    // A threshold of 0 would divide by zero below, so here any level above 0 counts as a full
    // kick.
    if (threshold <= 0.0f)
        return level > 0.0f ? 1.0f : 0.0f;
    const float x = std::clamp((level - 0.5f * threshold) / (0.5f * threshold), 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// The meter's last threshold maps to 1. The clamp also keeps bindSpectrum's conversion to a byte
// within 0 to 255.
float ShaderEffect::bandValue(float level) {
    return std::clamp(level / SpectrumMeter::thresholds.back(), 0.0f, 1.0f);
}

// At most one of the two pointers is set. With "none", or a name neither pool knows, both stay
// null, and bindInputs then leaves the unit without a texture and gives a size of 0 by 0.
ShaderEffect::Input ShaderEffect::findInput(const std::string& name) {
    Input input;
    input.name = name.empty() ? std::string("none") : name;
    if (input.name == "none")
        return input;
    // Pictures come first: a framebuffer is looked up when no picture has the name.
    // inputNameProblem refuses a name that is in both.
    input.picture = Pooled::texture(input.name);
    if (!input.picture)
        input.framebuffer = Pooled::framebuffer(input.name);
    return input;
}

// Undoes what setInput, set and the tweens changed, by copying back what init read from the block.
// The render target is not touched here.
void ShaderEffect::reset() {
    inputs = blockInputs;
    values = blockValues;
}

void ShaderEffect::init() {
    shaderName = parameter("shader");
    shader = Pooled::shader(shaderName);
    const std::string blendText = parameter("blend");
    // Any other text, an empty one included, means no blending.
    blend = blendText == "alpha" ? Blend::Alpha : blendText == "add" ? Blend::Add : Blend::None;
    for (int i = 0; i < inputCount; ++i)
        blockInputs[static_cast<size_t>(i)] = findInput(parameter(inputParameter(i)));
    std::string problem;
    // The parser has refused a list that does not read; a bare instance has none.
    if (!ShaderValues::parseList(parameter("uniforms").empty() ? "none" : parameter("uniforms"),
                                 engineUniforms(), blockValues, problem))
        blockValues.clear();
    // Has to come after the inputs and the uniforms are read, since it copies them into the live
    // ones.
    reset();
    const ParameterGroupSet* system = DemoState::shared.parameters;
    const ParameterGroup* sound = system ? system->get("sound") : nullptr;
    // A script without a sound block gives an empty tempo text. If no positive tempo comes of it,
    // beatAndBar holds beat and bar at 0.
    bpm = Tempo::beatsPerMinute(sound ? sound->get("bpm") : std::string());
    // The meter is set up while its arrays are empty, so a repeated init keeps them.
    if (meter.leftSpectrum.empty()) {
        meter.useBands(spectrumBands);
        meter.allocate();
    }
    // These are the show's settings; kickAt writes the script's own over them when scriptLatch
    // finds a latch, and each init puts them back.
    latch.init();
    latch.valueCount = showLatchValues;
    latch.bandStart = showLatchBandStart;
    latch.bandEnd = showLatchBandEnd;
    latch.threshold = showLatchThreshold;
    // The next kickAt searches the pool again instead of following a pointer found before this
    // init.
    latchLooked = false;
    followed = nullptr;
    // 0 is never the name of a GL program, so the next draw locates the uniforms again. That is
    // needed even for the same shader, because locations.values runs parallel to values, which may
    // have changed.
    locatedProgram = 0;
    // The texture object is kept, but its image is specified anew at the next bindSpectrum.
    spectrumFilled = false;
    spectrumUploads = 0;
    shaderProblem.forget();
    uniformProblem.forget();
    inputProblem.forget();
}

// Calls that do not fit are dropped without a word, as checkScript is where they are reported.
// Changes go to the live inputs and values, so reset can bring the block's back.
void ShaderEffect::callMethod(std::string method, ParameterGroup* group) {
    if (!group)
        return;
    if (method == "setRenderTarget") {
        setRenderTarget(group->get("p2"));
    } else if (method == "setInput") {
        const int i = toInt(group->get("p2"));
        if (i >= 0 && i < inputCount)
            inputs[static_cast<size_t>(i)] = findInput(group->get("p3"));
    } else if (method == "set" || method == "tween" || method == "smoothTween") {
        // A tween carries its end time in p2, which moves the rest up by one key: set reads its
        // name and numbers from p2 and p3, a tween from p3, p4 and p5.
        const bool tween = method != "set";
        const std::string name = group->get(tween ? "p3" : "p2");
        auto value = std::find_if(values.begin(), values.end(),
                                  [&name](const ShaderValues::Value& v) { return v.name == name; });
        if (value == values.end())
            return; // the parser refuses names the block does not give
        ShaderValues::Numbers from{}, to{};
        int count = 0;
        std::string problem;
        if (!ShaderValues::parseNumbers(group->get(tween ? "p4" : "p3"), from, count, problem))
            return;
        // The count of numbers is not compared with the uniform's here; checkScript refuses a call
        // where they differ.
        if (!tween) {
            value->set(timeOf(*group, "p1"), from);
        } else if (ShaderValues::parseNumbers(group->get("p5"), to, count, problem)) {
            value->tween(timeOf(*group, "p1"), timeOf(*group, "p2"), from, to, method == "smoothTween");
        }
    }
}

// Needs a shader that is not null. Storing the program first is what keeps draw from coming here
// again until the program changes.
void ShaderEffect::locateUniforms() {
    locatedProgram = shader->program;
    Locations& l = locations;
    l.time = shader->uniformLocation("time");
    l.localTime = shader->uniformLocation("localTime");
    l.resolution = shader->uniformLocation("resolution");
    l.beat = shader->uniformLocation("beat");
    l.bar = shader->uniformLocation("bar");
    l.kick = shader->uniformLocation("kick");
    l.spectrum = shader->uniformLocation("spectrum");
    for (int i = 0; i < inputCount; ++i) {
        l.input[static_cast<size_t>(i)] = shader->uniformLocation(inputParameter(i));
        l.inputSize[static_cast<size_t>(i)] = shader->uniformLocation(inputSizeName(i));
    }
    // One location per value, at the same index. A value whose uniform is missing or has another
    // size keeps -1, GL's location for no uniform, and is named in the report.
    l.values.assign(values.size(), -1);
    std::string missing;
    for (size_t v = 0; v < values.size(); ++v) {
        const ShaderValues::Value& value = values[v];
        const int components = shader->uniformComponents(value.name);
        std::string problem;
        // The sizes must match before a location is taken. If the block gives three numbers for a
        // uniform the program declares as float, the text reads "as a float (given 3 numbers)".
        if (components == value.components)
            l.values[v] = shader->uniformLocation(value.name);
        else if (components < 0)
            problem = "lacks the uniform '" + value.name + "'";
        else
            problem = "declares '" + value.name + "' as " + declaredAs(components) + " (given " +
                      intToString(value.components) + (value.components == 1 ? " number)" : " numbers)");
        if (!problem.empty())
            missing += (missing.empty() ? "" : " and ") + problem;
    }
    // A new program is a new chance: what it lacks is said once for it.
    uniformProblem.forget();
    uniformProblem.report(missing.empty() ? std::string()
                                          : logPrefix("ShaderEffect") + "shader '" + shaderName + "' " +
                                                missing + ": not set");
}

void ShaderEffect::setEngineUniforms(uint32_t time, int width, int height) {
    const Locations& l = locations;
    const float seconds[] = {static_cast<float>(time) / 1000.0f};
    Shader::setUniform(l.time, seconds, 1);
    // Before the start time the local clock stands at 0; the unsigned difference would wrap to a
    // huge number.
    const float local[] = {static_cast<float>(time >= startTime ? time - startTime : 0u) / 1000.0f};
    Shader::setUniform(l.localTime, local, 1);
    const float size[] = {static_cast<float>(width), static_cast<float>(height)};
    Shader::setUniform(l.resolution, size, 2);
    float beat = 0.0f, bar = 0.0f;
    beatAndBar(time, bpm, beat, bar);
    Shader::setUniform(l.beat, &beat, 1);
    Shader::setUniform(l.bar, &bar, 1);
    // The kick costs a spectrum query, so it is worked out just for a program that reads it.
    if (l.kick != -1) {
        const float kick = kickAt();
        Shader::setUniform(l.kick, &kick, 1);
    }
}

// Finds the first FrequencyEffect in the order of the pool's keys, or null. The pointer is
// borrowed from the pool.
FrequencyEffect* ShaderEffect::scriptLatch() {
    if (latchLooked)
        return followed;
    // Set before the search, so that finding nothing is remembered too and the pool is not walked
    // again on the next frame.
    latchLooked = true;
    const DataEffectPool* instances = CurrentPools::effects;
    for (int i = 0; instances && i < instances->size() && !followed; ++i)
        followed = dynamic_cast<FrequencyEffect*>(instances->find(instances->keyAt(i)));
    return followed;
}

// Takes over the settings of the script's latch but queries its own, so the script's latch is left
// unchanged. The settings are copied on every call, as the timeline may change them between
// frames.
float ShaderEffect::kickAt() {
    if (const FrequencyEffect* source = scriptLatch()) {
        // The script's latch as the timeline has set it up to now.
        if (static_cast<size_t>(source->valueCount) > latch.leftSpectrum.size()) {
            // The three arrays grow together, before querySpectrum runs with the larger
            // valueCount, and are not shrunk when the count falls again.
            for (std::vector<float>* spectrum :
                 {&latch.leftSpectrum, &latch.rightSpectrum, &latch.meanSpectrum})
                spectrum->assign(static_cast<size_t>(source->valueCount), 0.0f);
        }
        latch.valueCount = source->valueCount;
        latch.bandStart = source->bandStart;
        latch.bandEnd = source->bandEnd;
        latch.threshold = source->threshold;
    }
    latch.querySpectrum();
    float level = 0.0f;
    // Without a level for the band, the kick is 0.
    if (!latch.bandLevel(level))
        return 0.0f;
    return kickLevel(level, latch.threshold);
}

// Input i goes to texture unit i, and its sampler is set to that same number. Needs the program in
// use and its locations looked up.
void ShaderEffect::bindInputs() {
    for (int i = 0; i < inputCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // An input the program does not sample is neither bound nor given its size.
        if (locations.input[k] == -1)
            continue;
        const Input& input = inputs[k];
        Texture* picture = nullptr;
        int w = 0, h = 0;
        if (input.picture) {
            picture = input.picture;
            w = picture->width;
            h = picture->height;
        } else if (input.framebuffer && input.framebuffer == renderTarget) {
            // Reading the framebuffer it draws into would show anything: left out, and said once.
            inputProblem.report(logPrefix("ShaderEffect") + inputParameter(i) + " '" + input.name +
                                "' is the framebuffer it draws into: left out");
        } else if (input.framebuffer) {
            // The texture still belongs to the framebuffer. Clamping keeps filtering at one edge
            // from mixing in pixels of the opposite edge.
            picture = input.framebuffer->colorTexture.get();
            picture->wrap = GL_CLAMP_TO_EDGE;
            w = input.framebuffer->width;
            h = input.framebuffer->height;
        }
        if (picture) {
            picture->bindOnUnit(i);
        } else {
            // No texture on its unit: the sampler reads black, not what the unit held last.
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        // One more than the highest unit used this frame, which tells unbindTextures where to
        // begin.
        boundUnits = std::max(boundUnits, i + 1);
        Shader::setSampler(locations.input[k], i);
        const float size[] = {static_cast<float>(w), static_cast<float>(h)};
        Shader::setUniform(locations.inputSize[k], size, 2);
    }
}

// Sends the bands as a texture one pixel high, one byte per band, and does no work at all when the
// program has no spectrum sampler.
void ShaderEffect::bindSpectrum() {
    if (locations.spectrum == -1)
        return;
    // Made at the first use, inside draw, where a GL context is current, and then kept across
    // later inits.
    if (!spectrumTexture) {
        spectrumTexture = std::make_unique<Texture>();
        glGenTextures(1, &spectrumTexture->id);
        spectrumTexture->width = spectrumBands;
        spectrumTexture->height = 1;
        spectrumTexture->wrap = GL_CLAMP_TO_EDGE;
        spectrumTexture->filter = GL_LINEAR;
    }
    meter.query();
    std::array<uint8_t, spectrumBands> bands{};
    // Levels of 0 to 1 become whole bytes: 0.5 gives 127.5, which rounds to 128. Changes smaller
    // than one step therefore cause no upload.
    for (int c = 0; c < spectrumBands; ++c)
        bands[static_cast<size_t>(c)] =
            static_cast<uint8_t>(std::lround(bandValue(meter.columnLevel(c)) * 255.0f));
    // Comes before the upload, because glTexImage2D and glTexSubImage2D write to the texture bound
    // on the active unit. It is also needed when nothing is sent, since the program samples it.
    spectrumTexture->bindOnUnit(spectrumUnit);
    boundUnits = std::max(boundUnits, spectrumUnit + 1);
    // The same bands as last time (paused, silence, a second draw at one time): nothing to send.
    if (!spectrumFilled || bands != uploadedBands) {
        // The bytes are packed without padding, while GL's default expects rows to start at
        // multiples of four bytes. The default is put back afterwards for later uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The first upload creates the image; later ones replace its contents without allocating
        // again.
        if (!spectrumFilled)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, spectrumBands, 1, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         bands.data());
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, spectrumBands, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                            bands.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        uploadedBands = bands;
        spectrumFilled = true;
        ++spectrumUploads;
    }
    Shader::setSampler(locations.spectrum, spectrumUnit);
}

// Enabling GL_TEXTURE_2D is a state of each unit, so it is switched off unit by unit. The active
// unit ends at 0, where code that selects no unit of its own binds its textures.
void ShaderEffect::unbindTextures() {
    for (int unit = boundUnits - 1; unit >= 0; --unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    boundUnits = 0;
}

void ShaderEffect::draw(uint32_t time) {
    // An empty text stands for no problem: report then returns false and the frame goes on.
    if (shaderProblem.report(shader ? std::string()
                                    : logPrefix("ShaderEffect") + "shader '" + shaderName +
                                          "' not found, nothing is drawn"))
        return;
    // The program's number is compared, not the Shader pointer, so a Shader that gets a new
    // program has its uniforms located again.
    if (shader->program != locatedProgram)
        locateUniforms();

    GLint viewport[4] = {0, 0, 0, 0};
    // The viewport's width and height become the program's resolution, so it follows whichever
    // target is set now.
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    if (blend == Blend::None) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        // Both modes weigh the source by its alpha; Add keeps the whole of what lies below, Alpha
        // fades it by the rest.
        glBlendFunc(GL_SRC_ALPHA, blend == Blend::Add ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    {
        // The inner block ends both guards before the blending and depth test are set back below.
        ScreenSpaceGuard screenSpace;
        // A flat layer over the whole target needs no depth: the software renderer's fast path.
        ColourOnlyGuard colourOnly;
        glUseProgram(shader->program);
        setEngineUniforms(time, viewport[2], viewport[3]);
        // Locations and values pair up by index, so the loop stops at the shorter list.
        for (size_t v = 0; v < values.size() && v < locations.values.size(); ++v) {
            const ShaderValues::Numbers now = values[v].at(time);
            Shader::setUniform(locations.values[v], now.data(), values[v].components);
        }
        // The textures have to be bound after glUseProgram, which decides whose samplers are set,
        // and before the quad that reads them.
        bindInputs();
        bindSpectrum();
        drawScreenQuad();
        unbindTextures();
        resetShaderState();
    }
    // Blending is left off whatever it was before; the depth test goes back to its earlier state.
    glDisable(GL_BLEND);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);

    // The next frame's pictures start black, as for every effect that reads a framebuffer.
    for (const Input& input : inputs)
        if (input.framebuffer && input.framebuffer != renderTarget)
            emptyFramebuffer(*input.framebuffer);
}

// Works from the block alone, without init or the pools. The block's values are listed with their
// number of components, the inputs it names with 0, as samplers are no float vectors. A uniforms
// list that does not parse adds no values, but the inputs are still listed.
std::vector<ShaderUse> ShaderEffect::shaderUses(const ParameterGroup& group) const {
    ShaderUse use(group.get("shader"), {});
    std::vector<ShaderValues::Value> list;
    std::string problem;
    if (ShaderValues::parseList(group.contains("uniforms") ? group.get("uniforms") : "none", engineUniforms(),
                                list, problem))
        for (const ShaderValues::Value& value : list) {
            use.floatUniforms.push_back(value.name);
            use.components.push_back(value.components);
        }
    for (int i = 0; i < inputCount; ++i) {
        const std::string given = group.get(inputParameter(i));
        if (!given.empty() && given != "none") {
            use.floatUniforms.push_back(inputParameter(i));
            use.components.push_back(0);
        }
    }
    return {use};
}

namespace {

// What is wrong with an input's name, or "" when it names a picture, a framebuffer or none.
std::string inputNameProblem(const std::string& name, const ParameterGroupSet& resources) {
    if (name == "none")
        return std::string();
    const ParameterGroup* graphics = resources.get("graphics");
    const ParameterGroup* framebuffers = resources.get("framebuffers");
    const bool picture = graphics && graphics->contains(name);
    const bool framebuffer = framebuffers && framebuffers->contains(name);
    // findInput would take the picture and never reach the framebuffer, so a name that means both
    // is refused.
    if (picture && framebuffer)
        return "'" + clipEcho(name) +
               "' is both a picture of the graphics block and a framebuffer of the framebuffers block: "
               "rename one";
    if (!picture && !framebuffer)
        return "'" + clipEcho(name) +
               "' is no picture of the graphics block and no framebuffer of the framebuffers block";
    return std::string();
}

} // namespace

// Checks the block first, then replays the calls while keeping track of what the instance reads,
// where it draws and whether it runs. The first problem found is returned, an empty ScriptProblem
// if there is none. The calls must come in order of time, since those of one moment are recognised
// by comparing neighbours.
ScriptProblem ShaderEffect::checkScript(const std::string& instance, const ParameterGroup& block,
                                        const std::vector<ScriptCall>& calls,
                                        const ParameterGroupSet& resources) const {
    // The forms of the parser's own errors: the block's parameter, or the call.
    auto inBlock = [&instance, &block](const std::string& parameter, const std::string& text) {
        // The number after the text is the index of the call at fault, or -1 when the fault is in
        // the block.
        return ScriptProblem{"Error while parsing demoscript!\nBlock : '" + instance +
                                 "' (Effect Definition)\n" + "Parameter :  '" + parameter + "'\n" +
                                 "Value :  '" + clipEcho(block.get(parameter)) + "'\n" + "Error : " + text +
                                 "\n",
                             -1, parameter};
    };
    auto inCall = [&instance, &calls](size_t index, const std::string& text) {
        return ScriptProblem{"Error while parsing Timeline!\nobject : " + instance +
                                 "\nmethod : " + calls[index].method + "\nError : " + text + "\n",
                             static_cast<int>(index), std::string()};
    };

    const ParameterGroup* shaders = resources.get("shaders");
    const std::string program = block.get("shader");
    if (!shaders || !shaders->contains(program))
        return inBlock("shader", "names no shader of the shaders block");
    // The name each input holds at this point of the replay, starting with the block's and changed
    // by setInput.
    std::array<std::string, inputCount> reads;
    for (int i = 0; i < inputCount; ++i) {
        const std::string name = block.contains(inputParameter(i)) ? block.get(inputParameter(i)) : "none";
        const std::string problem = inputNameProblem(name, resources);
        if (!problem.empty())
            return inBlock(inputParameter(i), problem);
        reads[static_cast<size_t>(i)] = name;
    }
    std::vector<ShaderValues::Value> declared;
    std::string problem;
    if (!ShaderValues::parseList(block.contains("uniforms") ? block.get("uniforms") : "none",
                                 engineUniforms(), declared, problem))
        return inBlock("uniforms", problem);

    const ParameterGroup* framebuffers = resources.get("framebuffers");
    // A name that is no framebuffer counts as the screen, which no input can read, so it cannot
    // form a loop.
    auto framebufferOf = [framebuffers](const std::string& name) {
        return framebuffers && framebuffers->contains(name) ? name : std::string();
    };
    // Calls made before start or after stop still change inputs and target, but a loop counts just
    // while the instance runs.
    bool running = false;
    std::string target; // "" for the screen
    for (size_t c = 0; c < calls.size(); ++c) {
        const ScriptCall& call = calls[c];
        const ParameterGroup& args = *call.arguments;
        if (call.method == "start") {
            running = true;
            // start sets the target anew, so one chosen by an earlier setRenderTarget does not
            // carry over.
            target = framebufferOf(args.get("p3"));
        } else if (call.method == "stop") {
            running = false;
        } else if (call.method == "setRenderTarget") {
            target = framebufferOf(args.get("p2"));
        } else if (call.method == "setInput") {
            const int i = toInt(args.get("p2"));
            if (i < 0 || i >= inputCount)
                return inCall(c, "input '" + clipEcho(args.get("p2")) + "' is none of 0, 1, 2 and 3");
            const std::string name = args.get("p3");
            const std::string nameProblem = inputNameProblem(name, resources);
            if (!nameProblem.empty())
                return inCall(c, nameProblem);
            reads[static_cast<size_t>(i)] = name;
        } else if (call.method == "set" || call.method == "tween" || call.method == "smoothTween") {
            const bool tween = call.method != "set";
            const std::string name = args.get(tween ? "p3" : "p2");
            auto value = std::find_if(declared.begin(), declared.end(),
                                      [&name](const ShaderValues::Value& v) { return v.name == name; });
            if (value == declared.end())
                return inCall(c, "'" + clipEcho(name) + "' is not among the uniforms of '" + instance +
                                     "' (give it there with its first value)");
            // set has a single list of numbers, so its second key is empty and skipped.
            for (const char* key : {tween ? "p4" : "p3", tween ? "p5" : ""}) {
                if (*key == '\0')
                    continue;
                ShaderValues::Numbers numbers{};
                int count = 0;
                if (!ShaderValues::parseNumbers(args.get(key), numbers, count, problem))
                    return inCall(c, "'" + name + "': " + problem);
                // Both ends of a tween are held to the block's count: for a uniform given three
                // numbers there, a p5 with one number is refused.
                if (count != value->components)
                    return inCall(c, "'" + name + "' takes " + intToString(value->components) + " number" +
                                         (value->components == 1 ? "" : "s") +
                                         ", as the block gives it, not " + intToString(count));
            }
            // A tween that ends at the very time it starts is let through.
            if (tween && timeOf(args, "p2") < call.time)
                return inCall(c, "the tween ends at " + args.get("p2") + ", before it starts");
        }
        // What holds after every call of one time counts: the timeline fires them in one frame.
        if (c + 1 < calls.size() && calls[c + 1].time == call.time)
            continue;
        // Two calls at one time may swap framebuffers: after setInput alone the input could equal
        // the target, but the test waits until setRenderTarget at that same time has moved the
        // target away. A loop is reported at the last call of its moment.
        for (int i = 0; running && !target.empty() && i < inputCount; ++i)
            if (reads[static_cast<size_t>(i)] == target)
                return inCall(c, "'" + instance + "' would draw into the framebuffer '" + target +
                                     "' while it reads it as " + inputParameter(i) +
                                     ", a feedback loop: draw into another framebuffer or read another");
    }
    return ScriptProblem{};
}
