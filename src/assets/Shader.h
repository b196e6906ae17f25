#pragma once
// One linked GLSL program of a vertex and a fragment shader.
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
