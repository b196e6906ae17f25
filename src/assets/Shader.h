#pragma once
// One linked GLSL program of a vertex and a fragment shader.
//
// The shader phase of the loader compiles each pair of the "shaders" block into one of these and
// the shader pool owns it; effects keep a pointer and set uniforms on it while drawing, by name
// (looked up on every call) or, for values set every frame, through locations they keep. A
// rehearsal puts a newly compiled program into the same object (takeProgram), so the pointers
// stay good; effects that keep locations see the new program by its name. It does not load
// files or report anything itself: the loader says what failed, with the log collected here.
#include <cstdint>
#include <string>

class Shader {
public:
    Shader() = default;
    // Detaches and deletes both shaders and the program.
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Each stores the source and compiles it; on failure the compiler's log is appended to log.
    bool compileVertexShader(const std::string& source);
    bool compileFragmentShader(const std::string& source);
    // Links the two compiled shaders into program; on failure the linker's log is appended.
    bool link();

    // The caller has made program current. A missing uniform: setUniform1f prints a line,
    // the vector setters stay silent.
    void setUniform1f(const std::string& name, float value);
    void setUniform3f(const std::string& name, float x, float y, float z);
    void setUniform4f(const std::string& name, float x, float y, float z, float w);

    // The linked program has an active uniform (or sampler) of that name.
    bool hasUniform(const std::string& name) const;
    // Where a uniform or sampler of the linked program lives, -1 when the program has none of that
    // name (or uses none: the compiler drops uniforms nothing reads), for setters called each frame.
    int uniformLocation(const std::string& name) const;
    // The float components of an active uniform: 1 to 4 for float to vec4, 0 for any other type
    // (a sampler, a matrix, an int, an array), -1 when the program has none of that name.
    int uniformComponents(const std::string& name) const;
    // The caller has made program current; a location of -1 sets nothing. `count` floats (1 to 4)
    // to a float or vector uniform, or a texture unit to a sampler.
    static void setUniform(int location, const float* values, int count);
    static void setSampler(int location, int unit);

    // Takes the other's compiled shaders, program, sources and log, and gives it these, which go
    // when it does: a program compiled anew replaces this one in place.
    void takeProgram(Shader& other);

    std::string toString() const;

    std::string vertexSource;
    std::string fragmentSource;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
    bool ok = true;
    std::string log;

private:
    bool compile(uint32_t type, const std::string& source, uint32_t& shader);
};

// No program current, 2D texturing off on units 1 and 0, unit 0 selected.
void resetShaderState();
