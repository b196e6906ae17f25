// Demo script parser on arbitrary text; the first byte chooses whether definitions are used.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "runtime/Timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpOnce();
    if (size == 0)
        return 0;
    const bool useDefinitions = (data[0] & 1) != 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto parser = DemoScriptParser::fromText(text);
    parser->useDefinitions = useDefinitions;
    fuzzsupport::serveDefinitions(*parser);
    parser->parse();
    if (parser->ok) {
        // Reading back what was stored must be safe too.
        for (const char* name : {"system_parameters", "effect_parameters"}) {
            ParameterGroupSet* set = parser->getGroupSet(name);
            for (int i = 0; set && i < set->size(); ++i)
                (void)set->get(set->keyAt(i))->dump();
        }
        TimelineParser(*parser, &fuzzsupport::eventTemplates()).parse();
    }
    return 0;
}
