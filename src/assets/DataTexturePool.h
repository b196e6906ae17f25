#pragma once
// The textures of the "graphics" block, by name, with an index of the files already loaded.
#include <map>
#include <memory>
#include <string>

#include "assets/DataPool.h"
#include "assets/Texture.h"

class DataTexturePool : public DataPool {
public:
    DataTexturePool() = default;
    // Prints the disposal lines and deletes every texture.
    ~DataTexturePool() override;

    int size() const override { return textureCount; }
    std::string toString() const override;

    bool contains(const std::string& name) const { return textures.count(name) != 0; }
    // True when a texture from this file (name without the graphics path) is held.
    bool containsFile(const std::string& fileName) const { return files.count(fileName) != 0; }
    // Takes ownership and records texture->file in the file index; a texture already held
    // under the name is destroyed.
    void addTexture(const std::string& name, std::unique_ptr<Texture> texture);
    // Null when the name is unknown.
    Texture* getTexture(const std::string& name) const;

private:
    std::map<std::string, std::unique_ptr<Texture>> textures;
    std::map<std::string, std::string> files;
    int textureCount = 0;
};

// The graphics loading phase: loads every entry of the "graphics" block of the system parameters
// into CurrentPools::textures, one progress step per entry. On failure the message holds the error.
bool loadGraphicsPhase(std::string& message);
