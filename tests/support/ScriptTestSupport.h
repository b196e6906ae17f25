#pragma once
// Set-up shared by the demo-script and timeline parser tests: a pool registry with
// effect templates, an instance pool and the three event templates, and a parser runner.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ProgramState.h"
#include "assets/DataPool.h"
#include "runtime/CurrentPools.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/Event.h"
#include "runtime/Timeline.h"
#include "runtime/TimelineParser.h"
#include "script/DemoScriptParser.h"
#include "show/VRLShowcore.h"
#include "support/RuntimeTestSupport.h"

// The fixture folder that holds TestEffect.def, OtherEffect.def, system.def, screen.def and sound.def.
inline std::string parserFixtures() {
    return std::string(SHOWCORE_FIXTURES) + "/parser/";
}

// "paths" block that points at the fixture definitions.
inline std::string parserPaths() {
    return "paths {\n    definition = " + parserFixtures() + ";\n}\n";
}

class PlainEffect : public Effect {
public:
    std::unique_ptr<Effect> clone() const override { return std::make_unique<PlainEffect>(); }
};

class ScriptParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry = std::make_unique<DataPoolRegistry>();
        auto templates = std::make_unique<DataEffectPool>();
        templates->addEffect("TestEffect", std::make_unique<PlainEffect>());
        templates->addEffect("OtherEffect", std::make_unique<PlainEffect>());
        registry->addPool("effectTemplatePool", std::move(templates));
        auto instances = std::make_unique<DataEffectPool>();
        instancePool = instances.get();
        registry->addPool("effectPool", std::move(instances));
        auto events = std::make_unique<DataEventPool>();
        addStandardEventTemplates(*events);
        eventPool = events.get();
        registry->addPool("eventPool", std::move(events));
        DemoState::shared.data = registry.get();
    }

    void TearDown() override {
        resetProgramState();
        CoutCapture quiet; // disposal lines of timelines and pools
        timeline.reset();
        parser.reset();
        registry.reset();
    }

    // Parses a script text; the log it writes is kept in log.
    DemoScriptParser& parse(const std::string& script, bool useDefinitions = true) {
        parser = DemoScriptParser::fromText(script);
        parser->useDefinitions = useDefinitions;
        parser->templateNames = {"OtherEffect", "TestEffect"};
        CoutCapture capture;
        parser->parse();
        log = capture.text();
        return *parser;
    }

    std::unique_ptr<DataPoolRegistry> registry;
    DataEffectPool* instancePool = nullptr;
    DataEventPool* eventPool = nullptr;
    std::unique_ptr<DemoScriptParser> parser;
    std::unique_ptr<Timeline> timeline;
    std::string log;

    // The timeline of the parsed script, as the loader makes it.
    std::unique_ptr<Timeline> parseTimeline() { return TimelineParser(*parser, eventPool).parse(); }
};
