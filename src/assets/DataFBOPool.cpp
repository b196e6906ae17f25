#include "assets/DataFBOPool.h"

#include <GL/glew.h>

#include <iostream>
#include <vector>

#include "assets/CurrentPools.h"
#include "core/Screen.h"
#include "core/VRLShowcore.h"
#include "script/ParameterGroup.h"
#include "script/TextUtils.h"

DataFBOPool::~DataFBOPool() = default;

std::string DataFBOPool::toString() const {
    std::string text = "FBOPool {\n";
    for (const auto& [name, fbo] : fbos)
        text += "  " + name + " = " + (fbo ? fbo->toString() : std::string()) + "\n";
    return text + "}\n";
}

void DataFBOPool::addFBO(const std::string& name, std::unique_ptr<FrameBufferObject> fbo) {
    fbos[name] = std::move(fbo);
}

FrameBufferObject* DataFBOPool::getFBO(const std::string& name) {
    auto it = fbos.find(name);
    if (it == fbos.end()) {
        std::cout << "FrameBufferObject::getFBO(" << name << ") cannot find the requested VBO" << std::endl;
        return nullptr;
    }
    return it->second.get();
}

namespace {

// One side of a framebuffer entry: the screen's size word or an integer.
bool parseSide(const std::string& piece, const std::string& word, int screenSize, int& side) {
    if (piece == word) {
        side = screenSize;
        return true;
    }
    if (!isInteger(piece))
        return false;
    side = toInt(piece);
    return true;
}

std::string wrongOption(const std::string& name, const std::string& piece, const std::string& expected) {
    return "Wrong parameter for framebuffer '" + name + "'\nvalue: '" + piece + "'\nexpected : '" + expected +
           "'\n";
}

} // namespace

bool createFramebufferPhase(std::string& message) {
    std::cout << "[Creating FramebufferObjects]" << std::endl;
    const ParameterGroupSet* system = VRLShowcore::parameters;
    const ParameterGroup* block = system ? system->get("framebuffers") : nullptr;
    if (!block) {
        std::cout << "No framebuffers to create" << std::endl;
        return true;
    }
    const ScreenSettings* screen = Screen::settings();
    const int screenWidth = screen ? screen->width : 0;
    const int screenHeight = screen ? screen->height : 0;

    for (int i = 0; i < block->size(); ++i) {
        const std::string name = block->keyAt(i);
        const std::string value = block->valueAt(i);
        StringTokenizer tokenizer(value, ",");
        std::vector<std::string> pieces;
        while (tokenizer.hasMoreTokens())
            pieces.push_back(trim(tokenizer.nextToken()));

        if (pieces.size() < 3 || pieces.size() > 5) {
            message = "Wrong number of parameters in framebuffer block\nFramebuffer: " + name +
                      "\ndefined as : " + value +
                      "\nValid syntax: width, height, COLOR_BUFFER [,DEPTH_BUFFER][,STENCIL_BUFFER]";
            return false;
        }
        int width = 0;
        int height = 0;
        if (!parseSide(pieces[0], "width", screenWidth, width)) {
            message = "Frambuffer width is not an int\nFBO: " + name + "\nvalue : " + pieces[0] +
                      "\nValid syntax: 'width' or unsinged integer";
            return false;
        }
        if (!parseSide(pieces[1], "height", screenHeight, height)) {
            message = "Frambuffer height is not an int\nFBO: " + name + "\nvalue : " + pieces[1] +
                      "\nValid syntax: 'height' or unsinged integer";
            return false;
        }
        if (pieces[2] != "COLOR_BUFFER") {
            message = wrongOption(name, pieces[2], "COLOR_BUFFER");
            return false;
        }
        bool hasDepth = false;
        bool hasStencil = false;
        if (pieces.size() > 3) {
            if (pieces[3] != "DEPTH_BUFFER") {
                message = wrongOption(name, pieces[3], "DEPTH_BUFFER");
                return false;
            }
            hasDepth = true;
        }
        if (pieces.size() > 4) {
            if (pieces[4] != "STENCIL_BUFFER") {
                message = wrongOption(name, pieces[4], "STENCIL_BUFFER");
                return false;
            }
            hasStencil = true;
        }

        auto fbo = std::make_unique<FrameBufferObject>(width, height, hasDepth, hasStencil);
        std::cout << "Created '" << name << "' with options '" << value << "' : object -> " << fbo->toString()
                  << std::endl;
        fbo->bind();
        glClear(hasDepth ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT);
        fbo->unbind();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        if (CurrentPools::fbos)
            CurrentPools::fbos->addFBO(name, std::move(fbo));
    }
    return true;
}
