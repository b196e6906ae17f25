#pragma once
// The GLSL programs of the "shaders" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/NamedPool.h"
#include "assets/Shader.h"

class DataShaderPool : public NamedPool<Shader> {
public:
    DataShaderPool() : NamedPool(PoolWords{nullptr, "", "", false, true}) {}

    std::string toString() const override;

    // Takes ownership; a shader already held under the name is destroyed.
    void addShader(const std::string& name, std::unique_ptr<Shader> shader) { add(name, std::move(shader)); }
    // Null when the name is unknown.
    Shader* getShader(const std::string& name) const { return find(name); }
};
