/*
 * Lists the blobs as text in name order under their count; null entries get no line of their own.
 */
#include "assets/DataBinaryPool.h"

#include <iostream>

#include "base/TextUtils.h"

std::string DataBinaryPool::toString() const {
    std::string text = "DataBinaryPool {\n";
    text += "    num3dObjects = " + intToString(count) + "\n";
    for (const auto& [name, blob] : items)
        if (blob)
            text += "    " + name + " = " + blob->toString();
    return text + "}\n";
}
