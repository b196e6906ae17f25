#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "chart/TimelineChart.h"
#include "chart/TimelineSvg.h"

namespace {

// A show of `lengthMs` (three minutes by default) with one effect; `bpm` as the chart took it from
// the sound block.
TimelineChart chartWith(float bpm, uint32_t lengthMs = 180000) {
    TimelineChart chart;
    chart.showEnd = lengthMs;
    chart.hasStop = true;
    chart.length = lengthMs;
    chart.bpm = bpm;
    ChartRow row;
    row.instance = "fade";
    row.className = "FadeEffect";
    row.layer = 10;
    row.bars.push_back(ChartBar{0, lengthMs, 10, "screen", BarEnd::ShowEnd, false, {}});
    chart.rows.push_back(row);
    return chart;
}

int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// Grid lines closer than two pixels are not drawn: the picture of a fast beat is no bigger than
// that of one whose bars just stay two pixels apart, whatever the bpm.
TEST(TimelineSvgPicture, GridDoesNotGrowWithTheBpm) {
    const TimelineChart normal = chartWith(120.0f);
    const std::string reference = TimelineSvg(normal, nullptr, "show.txt").text();
    const double width = TimelineSvg(normal, nullptr, "show.txt").width();
    for (const float bpm : {1000.0f, 1.0e6f, 1.0e9f, 3.0e38f}) {
        SCOPED_TRACE(bpm);
        const TimelineChart chart = chartWith(bpm);
        const std::string text = TimelineSvg(chart, nullptr, "show.txt").text();
        EXPECT_LE(countOf(text, "class=\"bar\"") + countOf(text, "class=\"beat\""), width / 2.0);
        EXPECT_LT(text.size(), reference.size() * 2);
    }
}

// The caption (a long script name too), the summary and the legend are broken into lines that fit
// the picture's width (that of a short show is the narrowest), and what follows moves down to
// make room.
TEST(TimelineSvgPicture, CaptionAndLegendFitTheWidth) {
    const TimelineChart chart = chartWith(120.0f, 4000);
    const std::string longName = std::string(240, 'n') + ".txt";
    for (const std::string& title : {std::string("show.txt"), longName}) {
        const TimelineSvg picture(chart, nullptr, title);
        const std::string text = picture.text();
        const std::regex block(
            "<text class=\"(title|summary|legend)\" font-size=\"([0-9.]+)\"[^>]*>(.*?)</text>");
        const std::regex line("<tspan x=\"([0-9.]+)\" y=\"[0-9.]+\">([^<]*)</tspan>");
        size_t lines = 0;
        std::string joined;
        for (auto b = std::sregex_iterator(text.begin(), text.end(), block); b != std::sregex_iterator();
             ++b) {
            const double size = std::stod((*b)[2].str()) * ((*b)[1].str() == "title" ? 1.12 : 1.0);
            const std::string inner = (*b)[3].str();
            for (auto it = std::sregex_iterator(inner.begin(), inner.end(), line);
                 it != std::sregex_iterator(); ++it) {
                ++lines;
                EXPECT_LE(std::stod((*it)[1].str()) + TimelineSvg::textWidth((*it)[2].str(), size),
                          picture.width())
                    << (*it)[2].str();
                if ((*b)[1].str() == "title")
                    joined += (*it)[2].str();
            }
        }
        EXPECT_EQ(lines,
                  picture.titleLines().size() + picture.summaryLines().size() + picture.legendLines().size());
        EXPECT_EQ(joined, title) << "the name is whole";
        EXPECT_GT(picture.legendLines().size(), 1u) << "the legend is wider than the picture";
        EXPECT_GE(picture.rowTop(0), 54.0 + 70.0 + 62.0 + (picture.titleLines().size() - 1) * 20.0);
    }
}

} // namespace
