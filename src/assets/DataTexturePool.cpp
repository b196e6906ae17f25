#include "assets/DataTexturePool.h"

#include <GL/glew.h>

#include <cstdint>
#include <iostream>

#include "app/ProgressBar.h"
#include "assets/CurrentPools.h"
#include "core/VRLShowcore.h"
#include "script/ParameterGroup.h"
#include "script/TextUtils.h"

DataTexturePool::~DataTexturePool() {
    std::cout << "[Dispose texturePool]" << std::endl;
    for (auto& [name, texture] : textures) {
        if (!texture)
            continue;
        std::cout << " -> delete texture '" << name << "'" << std::endl;
        texture.reset();
    }
    textures.clear();
    files.clear();
}

std::string DataTexturePool::toString() const {
    // Summed in 64 bits so that very large pools cannot overflow.
    int64_t memoryBytes = 0;
    int64_t fileBytes = 0;
    for (const auto& entry : textures) {
        const Texture* texture = entry.second.get();
        if (!texture)
            continue;
        memoryBytes += int64_t(texture->width) * texture->height * texture->bpp / 8;
        fileBytes += texture->fileSize;
    }
    const float memoryMB = static_cast<float>(memoryBytes) / 1024.0f / 1024.0f;
    const float fileMB = static_cast<float>(fileBytes) / 1024.0f / 1024.0f;
    std::string text = "DataTexturePool {\n";
    text += "    total memory size : " + floatToString(memoryMB) + " MB - " + std::to_string(memoryBytes) +
            " bytes\n";
    text +=
        "    total file size : " + floatToString(fileMB) + " mb - " + std::to_string(fileBytes) + " bytes\n";
    text += "    numTextures = " + intToString(textureCount) + "\n";
    for (const auto& [name, texture] : textures)
        if (texture)
            text += "    " + name + " = " + texture->toString();
    return text + "}\n";
}

void DataTexturePool::addTexture(const std::string& name, std::unique_ptr<Texture> texture) {
    if (texture)
        files[texture->file] = name;
    textures[name] = std::move(texture);
    ++textureCount;
}

Texture* DataTexturePool::getTexture(const std::string& name) const {
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second.get();
}

bool loadGraphicsPhase(std::string& message) {
    const ParameterGroupSet* system = VRLShowcore::parameters;
    const ParameterGroup* paths = system ? system->get("paths") : nullptr;
    const std::string directory = paths ? paths->get("gfx") : std::string();
    std::cout << "[Loading Graphics]" << std::endl;
    const ParameterGroup* block = system ? system->get("graphics") : nullptr;
    if (!block) {
        std::cout << "No image data" << std::endl;
        return true;
    }
    DataTexturePool* pool = CurrentPools::textures;

    for (int i = 0; i < block->size(); ++i) {
        const std::string name = block->keyAt(i);
        const std::string value = block->valueAt(i);
        StringTokenizer tokenizer(value, ",");
        const int pieces = tokenizer.countTokens();
        std::string file = value;
        GLenum target = GL_TEXTURE_2D;
        bool mipmap = false;
        if (pieces >= 2) {
            file = tokenizer.nextToken();
            const std::string option = trim(tokenizer.nextToken());
            if (option == "GL_TEXTURE_1D") {
                target = GL_TEXTURE_1D;
            } else if (option == "GL_TEXTURE_2D") {
                target = GL_TEXTURE_2D;
            } else if (option == "GL_TEXTURE_3D") {
                target = GL_TEXTURE_3D;
            } else {
                message = "TexturePool: '" + file + "' using wrong texture parameter '" + option +
                          "'\nOptions : GL_TEXTURE_1D/2D/3D";
                return false;
            }
            if (pieces == 3) {
                const std::string mipmapOption = trim(tokenizer.nextToken());
                if (mipmapOption != "GEN_MIPMAP") {
                    message = "TexturePool: '" + file + "' using wrong mipmap parameter '" + mipmapOption +
                              "'\nOptions : GEN_MIPMAPS";
                    return false;
                }
                mipmap = true;
            }
        }

        if (!pool || !pool->containsFile(file)) {
            std::cout << "Load : " << directory << file << std::endl;
            std::unique_ptr<Texture> texture = loadTexture(directory + file, target, mipmap);
            if (!texture) {
                message = "Failed to load texture!\nFile : '" + directory + file + "'";
                return false;
            }
            texture->file = file;
            if (pool)
                pool->addTexture(name, std::move(texture));
        }
        progressStep();
    }
    return true;
}
