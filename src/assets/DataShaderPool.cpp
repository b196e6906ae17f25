#include "assets/DataShaderPool.h"

#include <GL/glew.h>

#include <iostream>

#include "assets/CurrentPools.h"
#include "assets/FileReader.h"
#include "core/VRLShowcore.h"
#include "script/ParameterGroup.h"
#include "script/TextUtils.h"

std::string DataShaderPool::toString() const {
    std::cout << "Shaders in pool : " << shaders.size() << std::endl;
    std::string text = "ShaderPool {\n";
    for (const auto& [name, shader] : shaders)
        text += "  " + name + " = " + (shader ? shader->toString() : std::string()) + "\n";
    if (shaders.empty())
        text += "<Empty>\n";
    return text + "}\n";
}

void DataShaderPool::addShader(const std::string& name, std::unique_ptr<Shader> shader) {
    shaders[name] = std::move(shader);
}

Shader* DataShaderPool::getShader(const std::string& name) const {
    auto it = shaders.find(name);
    return it == shaders.end() ? nullptr : it->second.get();
}

bool loadShaderPhase(std::string& message) {
    std::cout << "[Loading Shaders]" << std::endl;
    const ParameterGroupSet* system = VRLShowcore::parameters;
    const ParameterGroup* block = system ? system->get("shaders") : nullptr;
    if (!block) {
        std::cout << "No shaders to load" << std::endl;
        return true;
    }
    const ParameterGroup* paths = system->get("paths");
    const std::string directory = paths ? paths->get("shaders") : std::string();
    std::cout << "Shader path = " << directory << std::endl;

    for (int i = 0; i < block->size(); ++i) {
        const std::string name = block->keyAt(i);
        const std::string value = block->valueAt(i);
        std::cout << "Loading shader " << name << " = " << value << std::endl;
        auto shader = std::make_unique<Shader>();

        FileReader vertexFile(directory + value + ".vert");
        if (!vertexFile.opened) {
            message = "Vertex shader '" + value + ".vert' not found";
            return false;
        }
        if (!shader->compileVertexShader(bytesToString(vertexFile.bytes))) {
            message = "Error while compiling vertex shader\nShader: " + value + ".vert\n" + shader->log;
            return false;
        }
        FileReader fragmentFile(directory + value + ".frag");
        if (!fragmentFile.opened) {
            message = "Fragement shader '" + value + ".frag' not found";
            return false;
        }
        if (!shader->compileFragmentShader(bytesToString(fragmentFile.bytes))) {
            message = "Error while compiling fragment shader\nShader: " + value + ".frag\n" + shader->log;
            return false;
        }
        if (!shader->link()) {
            message = "Error while linking shader pair\nShader: " + value + "\n" + shader->log;
            return false;
        }

        Shader* added = shader.get();
        if (CurrentPools::shaders)
            CurrentPools::shaders->addShader(name, std::move(shader));
        std::cout << "Adding shader '" << name << "' = " << added->toString() << std::endl;
        glUseProgram(added->program);
        resetShaderState();
    }
    return true;
}
