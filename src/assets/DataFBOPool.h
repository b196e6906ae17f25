#pragma once
// The framebuffer objects of the "framebuffers" block, by name.
#include <map>
#include <memory>
#include <string>

#include "assets/DataPool.h"
#include "assets/FrameBufferObject.h"

class DataFBOPool : public DataPool {
public:
    DataFBOPool() = default;
    ~DataFBOPool() override;

    int size() const override { return static_cast<int>(fbos.size()); }
    std::string toString() const override;

    bool contains(const std::string& name) const { return fbos.count(name) != 0; }
    // Takes ownership; an object already held under the name is destroyed.
    void addFBO(const std::string& name, std::unique_ptr<FrameBufferObject> fbo);
    // Prints a line and returns null when the name is unknown.
    FrameBufferObject* getFBO(const std::string& name);

private:
    std::map<std::string, std::unique_ptr<FrameBufferObject>> fbos;
};

// The framebuffer loading phase: reads the "framebuffers" block of the system parameters
// into CurrentPools::fbos. On failure the message holds the error text.
bool createFramebufferPhase(std::string& message);
