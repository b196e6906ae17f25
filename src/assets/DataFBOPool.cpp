#include "assets/DataFBOPool.h"

#include <GL/glew.h>

#include <iostream>
#include <vector>

#include "base/TextUtils.h"

std::string DataFBOPool::toString() const {
    std::string text = "FBOPool {\n";
    for (const auto& [name, fbo] : items)
        text += "  " + name + " = " + (fbo ? fbo->toString() : std::string()) + "\n";
    return text + "}\n";
}

FrameBufferObject* DataFBOPool::getFBO(const std::string& name) {
    auto it = items.find(name);
    if (it == items.end()) {
        std::cout << "FrameBufferObject::getFBO(" << name << ") cannot find the requested VBO" << std::endl;
        return nullptr;
    }
    return it->second.get();
}

int DataFBOPool::followStage(int stageWidth, int stageHeight) {
    int resized = 0;
    for (auto& [name, fbo] : items)
        if (fbo && fbo->followStage(stageWidth, stageHeight))
            ++resized;
    return resized;
}
