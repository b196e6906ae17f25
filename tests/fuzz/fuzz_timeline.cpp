// Timeline block on arbitrary text, inside a script that defines two effect instances.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "runtime/Timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::setUpOnce();
    std::string body(reinterpret_cast<const char*>(data), size);
    // Braces would end the block early; the timeline grammar has none.
    for (char& c : body)
        if (c == '{' || c == '}')
            c = ' ';
    auto parser = DemoScriptParser::fromText(
        std::string("{VRLDS1}\npaths { definition = ") + fuzzsupport::definitionFolder +
        "; }\ngraphics { logo = logo.png; }\n"
        "logo*TestEffect { alpha = 0.5; }\nbar*OtherEffect { speed = 1.0; }\n"
        "timeline {\n" +
        body + "\n}\n");
    parser->useDefinitions = true;
    fuzzsupport::serveDefinitions(*parser);
    parser->parse();
    if (!parser->ok)
        return 0;
    std::unique_ptr<Timeline> timeline = TimelineParser(*parser, &fuzzsupport::eventTemplates()).parse();
    if (timeline)
        timeline->init();
    return 0;
}
