#pragma once
// The framebuffer objects of the "framebuffers" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/FrameBufferObject.h"
#include "assets/NamedPool.h"

class DataFBOPool : public NamedPool<FrameBufferObject> {
public:
    DataFBOPool() : NamedPool(PoolWords{nullptr, "", "", false, true}) {}

    std::string toString() const override;

    // Takes ownership; an object already held under the name is destroyed.
    void addFBO(const std::string& name, std::unique_ptr<FrameBufferObject> fbo) {
        add(name, std::move(fbo));
    }
    // Resizes in place every framebuffer that follows the size the show is drawn at; the number
    // that changed size. A side beyond the renderer's largest is held there, and said once.
    int followStage(int stageWidth, int stageHeight);
    // Prints a line and returns null when the name is unknown.
    FrameBufferObject* getFBO(const std::string& name);
};
