/*
 * Reports the memory and file sizes of the textures, and keeps the file index in step when one is
 * added.
 */
#include "assets/DataTexturePool.h"

#include <GL/glew.h>

#include <cstdint>
#include <iostream>

#include "base/TextUtils.h"

std::string DataTexturePool::toString() const {
    // Summed in 64 bits so that very large pools cannot overflow.
    int64_t memoryBytes = 0;
    int64_t fileBytes = 0;
    for (const auto& entry : items) {
        const Texture* texture = entry.second.get();
        if (!texture)
            continue;
        // The cast comes first so the whole product is 64-bit; bpp counts bits, hence the
        // division: 256 x 256 at 32 bits is 262144 bytes, or 0.25 MB.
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
    text += "    numTextures = " + intToString(count) + "\n";
    for (const auto& [name, texture] : items)
        if (texture)
            text += "    " + name + " = " + texture->toString();
    return text + "}\n";
}

void DataTexturePool::addTexture(const std::string& name, std::unique_ptr<Texture> texture) {
    // The index entry must be written before the move below, which leaves this pointer null. A
    // null texture has no file to record.
    if (texture)
        files[texture->file] = name;
    add(name, std::move(texture));
}
