#include "assets/Binary.h"

#include <algorithm>
#include <utility>

#include "base/FileReader.h"
#include "base/TextUtils.h"

const float* Binary::asFloats(size_t count) {
    const size_t wanted = std::min(count, bytes.size());
    if (!floats || floatCount < wanted) {
        // At least one entry, so an empty blob still has an array to hand out.
        floats = std::make_unique<float[]>(wanted == 0 ? 1 : wanted);
        for (size_t i = 0; i < wanted; ++i)
            floats[i] = static_cast<float>(bytes[i]) * (1.0f / 256.0f);
        floatCount = wanted;
    }
    return floats.get();
}

std::string Binary::toString() const {
    return "Binary { size = " + intToString(size()) + " }\n";
}

std::unique_ptr<Binary> loadBinary(const std::string& path) {
    FileReader reader(path);
    if (!reader.opened)
        return nullptr;
    // The reader's bytes become the blob's: a large file is held once, not twice.
    return std::make_unique<Binary>(std::move(reader.bytes));
}
