// Definition file parser on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/EffectDefinitionParser.h"

// A refused text ends the run early. An accepted one is read back through its own keys, which
// exercises the lookups too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    EffectDefinitionParser parser("fuzz.def");
    auto definition = parser.parseText(text);
    if (!definition)
        return 0;
    auto defaults = definition->makeDefaults();
    // Relies on each default's key naming a parameter, as the lookup's result is used untested.
    for (int i = 0; i < defaults->size(); ++i)
        (void)definition->getParameter(defaults->keyAt(i))->get("type");
    if (const ParameterGroupSet* methods = definition->getMethods())
        for (int i = 0; i < methods->size(); ++i)
            (void)definition->getMethod(methods->keyAt(i))->dump();
    return 0;
}
