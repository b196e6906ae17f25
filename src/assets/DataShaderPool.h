#pragma once
// The GLSL programs of the "shaders" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/DataPool.h"
#include "assets/Shader.h"

class DataShaderPool : public DataPool {
public:
    DataShaderPool() = default;
    ~DataShaderPool() override = default;

    int size() const override { return static_cast<int>(shaders.size()); }
    // Also prints the entry count to the log.
    std::string toString() const override;

    bool contains(const std::string& name) const { return shaders.count(name) != 0; }
    // Takes ownership; a shader already held under the name is destroyed.
    void addShader(const std::string& name, std::unique_ptr<Shader> shader);
    // Null when the name is unknown.
    Shader* getShader(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<Shader>> shaders;
};

// The shader loading phase: compiles and links every pair of the "shaders" block of the system
// parameters into CurrentPools::shaders. On failure the message holds the error text.
bool loadShaderPhase(std::string& message);
