// The timeline picture's model: the spans each instance runs in, worked out from a parsed timeline
// the way the action pool would keep them, with method calls and refused starts and stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/TimelineChart.h"
#include "support/ScriptTestSupport.h"

namespace {

// Each row as "layer name: from-to target[ >target@t][ open|restart][ twice] | ...; tick@t text; problem@t
// text".
std::vector<std::string> describe(const TimelineChart& chart) {
    std::vector<std::string> lines;
    for (const ChartRow& row : chart.rows) {
        std::string line = std::to_string(row.layer) + " " + row.instance + ":";
        for (size_t b = 0; b < row.bars.size(); ++b) {
            const ChartBar& bar = row.bars[b];
            line += (b ? " | " : " ") + std::to_string(bar.from) + "-" + std::to_string(bar.to) + " " +
                    bar.target;
            if (bar.layer != row.layer)
                line += " (layer " + std::to_string(bar.layer) + ")";
            for (const ChartRetarget& change : bar.retargets)
                line += " >" + change.target + "@" + std::to_string(change.time);
            line += bar.end == BarEnd::ShowEnd ? " open" : bar.end == BarEnd::StartedAgain ? " restart" : "";
            line += bar.drawnTwice ? " twice" : "";
        }
        for (const ChartMark& mark : row.marks)
            line += std::string("; ") + (mark.problem ? "problem@" : "tick@") + std::to_string(mark.time) +
                    " " + mark.text;
        lines.push_back(line);
    }
    return lines;
}

struct ChartCase {
    const char* name;
    const char* timeline;
    std::vector<std::string> rows;
};

class TimelineChartTest : public ScriptParserTest, public ::testing::WithParamInterface<ChartCase> {
protected:
    // Four TestEffect instances a to d, a framebuffer "fb", a stop at 10 s and the given timeline.
    TimelineChart chartOf(const std::string& body,
                          const std::string& system = "system { stop = 00:10:000; }\n") {
        parser = DemoScriptParser::fromText("{VRLDS1}\npaths { definition = mem/; }\n" + system +
                                            "framebuffers { fb = 64, 36, COLOR_BUFFER; }\n"
                                            "a*TestEffect { label = a; }\nb*TestEffect { label = b; }\n"
                                            "c*TestEffect { label = c; }\nd*TestEffect { label = d; }\n"
                                            "timeline {\n" +
                                            body + "\n}\n");
        parser->useDefinitions = true;
        parser->templateNames = {"TestEffect"};
        parser->addDefinitionText("mem/TestEffect.def",
                                  "parameters { label [type=string] [values=<string>] [default=x]; }\n"
                                  "methods { setRenderTarget(<event>, <string>); move(<event>, <float>); }");
        parser->addDefinitionText("mem/system.def",
                                  "parameters { stop [type=string] [values=<string>] [default=00:10:000]; }");
        parser->addDefinitionText("mem/screen.def", "");
        parser->addDefinitionText("mem/sound.def", "");
        CoutCapture quiet;
        parser->parse();
        EXPECT_TRUE(parser->ok) << parser->errorText;
        timeline = parseTimeline();
        EXPECT_TRUE(timeline) << parser->errorText;
        if (!timeline)
            return TimelineChart();
        timeline->init();
        return TimelineChart::build(*timeline, parser->getGroupSet("effect_parameters"),
                                    parser->getGroupSet("system_parameters"), 0);
    }
};

TEST_P(TimelineChartTest, RowsBarsAndMarks) {
    const ChartCase& c = GetParam();
    TimelineChart chart = chartOf(c.timeline);
    EXPECT_EQ(describe(chart), c.rows);
    EXPECT_EQ(chart.showEnd, 10000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineChartTest,
    ::testing::Values(
        // By layer, then name; a span never stopped runs to the stop; an unknown framebuffer name
        // leaves the effect on the screen; an instance never started comes last.
        ChartCase{"spans_by_layer",
                  "c.start(00:03:000, 20, nothere); b.start(00:01:000, 20);\n"
                  "a.start(00:02:000, 10, fb); a.move(00:03:000, 0.5); a.stop(00:04:000);",
                  {"10 a: 2000-4000 fb; tick@3000 a.move(00:03:000, 0.5)", "20 b: 1000-10000 screen open",
                   "20 c: 3000-10000 screen open", "-1 d:"}},
        // Started again on its layer: the span ends and a new one begins with the new target; two
        // starts at one moment make one span, the later deciding; a target change while running.
        ChartCase{"restart_and_retarget",
                  "a.start(00:01:000, 10); a.setRenderTarget(00:02:000, fb);\n"
                  "a.start(00:03:000, 10, fb); a.start(00:03:000, 10); a.stop(00:05:000);",
                  {"10 a: 1000-3000 screen >fb@2000 restart | 3000-5000 screen; tick@2000 "
                   "a.setRenderTarget(00:02:000, fb)",
                   "-1 b:", "-1 c:", "-1 d:"}},
        // A start on another layer while running adds a second entry; the stop takes out only the
        // latest, and the first keeps drawing to the end.
        ChartCase{"other_layer_draws_twice",
                  "a.start(00:01:000, 10); a.start(00:02:000, 30); a.stop(00:04:000);",
                  {"10 a: 1000-10000 screen open twice | 2000-4000 screen (layer 30) twice",
                   "-1 b:", "-1 c:", "-1 d:"}},
        // What the runtime refuses shows as problems: a layer outside 0..100, a stop of nothing.
        ChartCase{
            "refused",
            "a.start(00:01:000, 101); a.stop(00:02:000); b.start(00:01:000, -1);",
            {"-1 a:; problem@1000 a.start(00:01:000, 101): layer outside 0..100, never drawn; problem@2000 "
             "a.stop(00:02:000): not running",
             "-1 b:; problem@1000 b.start(00:01:000, -1): layer outside 0..100, never drawn",
             "-1 c:", "-1 d:"}}),
    [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

TEST_F(TimelineChartTest, LengthCoversEventsAfterTheStopAndTheEngineDefaultWithoutOne) {
    // Events after the stop widen the picture; the span started there is never drawn but shown.
    TimelineChart late = chartOf("Checkpoint 00:12:000; a.start(00:11:000, 10);");
    EXPECT_EQ(late.showEnd, 10000u);
    EXPECT_EQ(late.length, 12000u);
    EXPECT_EQ(late.checkpoints, std::vector<uint32_t>{12000});
    // Without a system block the engine plays to 30:00:000.
    TimelineChart endless = chartOf("a.start(00:01:000, 10);", "");
    EXPECT_FALSE(endless.hasStop);
    EXPECT_EQ(endless.showEnd, 1800000u);
    EXPECT_EQ(endless.rows[0].bars[0].to, 1800000u);
}

} // namespace
