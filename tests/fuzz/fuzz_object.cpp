// Feeds arbitrary bytes to the object file reader: it must fail cleanly with a message or
// deliver meshes whose data agrees with their counts and whose indices name real vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/ObjectLoader.h"
#include "assets/ObjectWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    ObjectLoader loader("fuzz.obj");
    if (!loader.parseBytes(bytes)) {
        if (loader.message.empty())
            std::abort();
        return 0;
    }
    for (const MeshRecord& mesh : loader.meshes) {
        const size_t floats = static_cast<size_t>(mesh.vertexSize + mesh.normalSize + mesh.uvSize) *
                              static_cast<size_t>(mesh.vertexCount);
        if (mesh.vertexData.size() != floats ||
            mesh.indices.size() != 3 * static_cast<size_t>(mesh.triangleCount))
            std::abort();
        for (int32_t index : mesh.indices)
            if (index < 0 || index >= mesh.vertexCount)
                std::abort();
    }
    // What was read writes out and reads back to the same bytes.
    const std::vector<uint8_t> written = objectBytes(loader.meshes);
    ObjectLoader again("fuzz.obj");
    if (!again.parseBytes(written) || objectBytes(again.meshes) != written)
        std::abort();
    return 0;
}
