/*
 * Describes the pool as text and also prints the number of shaders to standard output; a null
 * entry keeps its name with nothing after it.
 */
#include "assets/DataShaderPool.h"

#include <GL/glew.h>

#include <iostream>

#include "base/TextUtils.h"

std::string DataShaderPool::toString() const {
    std::cout << "Shaders in pool : " << items.size() << std::endl;
    std::string text = "ShaderPool {\n";
    for (const auto& [name, shader] : items)
        text += "  " + name + " = " + (shader ? shader->toString() : std::string()) + "\n";
    if (items.empty())
        text += "<Empty>\n";
    return text + "}\n";
}
