#pragma once
// The textures of the "graphics" block, by name, with an index of the files already loaded.
#include <map>
#include <memory>
#include <string>

#include "assets/NamedPool.h"
#include "assets/Texture.h"

class DataTexturePool : public NamedPool<Texture> {
public:
    DataTexturePool() : NamedPool(PoolWords{"[Dispose texturePool]", " -> delete texture '", "'"}) {}

    std::string toString() const override;

    // True when a texture from this file (name without the graphics path) is held.
    bool containsFile(const std::string& fileName) const { return files.count(fileName) != 0; }
    // Takes ownership and records texture->file in the file index; a texture already held
    // under the name is destroyed.
    void addTexture(const std::string& name, std::unique_ptr<Texture> texture);
    // Null when the name is unknown.
    Texture* getTexture(const std::string& name) const { return find(name); }

private:
    std::map<std::string, std::string> files;
};
