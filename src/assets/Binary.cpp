#include "assets/Binary.h"

#include "base/FileReader.h"
#include "base/TextUtils.h"

const float* Binary::asFloats() {
    if (!floats) {
        // At least one entry, so an empty blob still has an array to hand out.
        floats = std::make_unique<float[]>(bytes.empty() ? 1 : bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
            floats[i] = static_cast<float>(bytes[i]) * (1.0f / 256.0f);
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
    return std::make_unique<Binary>(copyBytes(reader.bytes));
}
