/*
 * Looks framebuffers up by name and refits them when the stage changes size. Each one works out
 * its own size from its shares, and the pool limits that to what the renderer takes before
 * resizing.
 */
#include "assets/DataFBOPool.h"

#include <GL/glew.h>

#include <algorithm>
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
    // A name held with a null object also gives null, but without the printed line.
    return it->second.get();
}

int DataFBOPool::followStage(int stageWidth, int stageHeight) {
    // The start-up refuses a share beyond the renderer; a stage that grows later cannot stop the
    // show, so the side stays at the largest the renderer takes instead of becoming unusable.
    const int limit = FrameBufferObject::largestSide();
    int resized = 0;
    for (auto& [name, fbo] : items) {
        if (!fbo)
            continue;
        int w = 0, h = 0;
        fbo->sizeAtStage(stageWidth, stageHeight, w, h);
        // A limit of 0 means no GL context answered, so nothing is held back. Sides are cut
        // separately: with a limit of 4096, 5000x2000 becomes 4096x2000.
        if (limit > 0 && (w > limit || h > limit)) {
            const int heldWidth = std::min(w, limit), heldHeight = std::min(h, limit);
            if (!fbo->heldAtLimit)
                std::cout << "Warning : framebuffer '" << name << "' would be " << w << "x" << h
                          << " with the show drawn at " << stageWidth << "x" << stageHeight
                          << ", beyond the renderer's largest side of " << limit << " pixels; it is held at "
                          << heldWidth << "x" << heldHeight << std::endl;
            fbo->heldAtLimit = true;
            w = heldWidth;
            h = heldHeight;
        }
        // Compared after the cut, so a framebuffer already held at the limit is neither
        // reallocated nor counted again.
        if (w == fbo->width && h == fbo->height)
            continue;
        fbo->resize(w, h);
        ++resized;
    }
    return resized;
}
