#include "chart/TimelineChart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "base/TextUtils.h"
#include "base/Timestamp.h"
#include "runtime/Event.h"
#include "runtime/Timeline.h"
#include "script/ParameterGroup.h"
#include "script/Tempo.h"

namespace {

constexpr int maxLayer = 100;
constexpr uint32_t noStopEnd = 1800000;

uint32_t millisecondsOf(const std::string& text) {
    const Timestamp stamp(text);
    return stamp.totalMilliseconds > 0 ? static_cast<uint32_t>(stamp.totalMilliseconds) : 0;
}

// "object.method(p1, p2, ...)" as the script wrote the call.
std::string callText(const ParameterGroup& params, const std::string& method) {
    std::string text = params.get("object") + "." + method + "(";
    for (int i = 1; params.contains("p" + intToString(i)); ++i)
        text += (i > 1 ? ", " : "") + params.get("p" + intToString(i));
    return text + ")";
}

// Works through the events in firing order, keeping the running spans as the action pool keeps
// its entries: one per layer and name, the name's alias pointing at its latest layer.
class Simulation {
public:
    Simulation(TimelineChart& chart, const ParameterGroupSet* effects, const ParameterGroup* framebuffers)
        : chart(chart), framebuffers(framebuffers) {
        for (int i = 0; effects && i < effects->size(); ++i) {
            const std::string name = effects->keyAt(i);
            rowIndex[name] = chart.rows.size();
            chart.rows.push_back(ChartRow{name, effects->get(name)->get("class"), -1, {}, {}});
        }
    }

    void start(uint32_t time, const EventStartEffect& event) {
        ChartRow& row = rowFor(event.objectName);
        const ParameterGroup* params = event.getParameters();
        if (event.layer < 0 || event.layer > maxLayer) {
            row.marks.push_back(
                {time, callText(*params, "start") + ": layer outside 0..100, never drawn", true});
            return;
        }
        if (row.layer < 0)
            row.layer = event.layer;
        const Key key{event.layer, event.objectName};
        const std::string target =
            targetName(params && params->contains("p3") ? params->get("p3") : std::string());
        auto it = running.find(key);
        if (it != running.end() && row.bars[it->second].from == time) {
            // Started twice at the same moment: the later start decides the target.
            row.bars[it->second].target = target;
        } else {
            // Started again on the same layer: the running span ends here and a new one begins.
            if (it != running.end()) {
                row.bars[it->second].to = time;
                row.bars[it->second].end = BarEnd::StartedAgain;
            }
            ChartBar bar;
            bar.from = time;
            bar.layer = event.layer;
            bar.target = target;
            row.bars.push_back(bar);
            running[key] = row.bars.size() - 1;
        }
        alias[event.objectName] = event.layer;
        for (auto& [other, index] : running)
            if (other.second == event.objectName && other.first != event.layer) {
                row.bars[index].drawnTwice = true;
                row.bars[running[key]].drawnTwice = true;
            }
    }

    void stop(uint32_t time, const EventStopEffect& event) {
        ChartRow& row = rowFor(event.objectName);
        auto named = alias.find(event.objectName);
        auto it = named == alias.end() ? running.end() : running.find(Key{named->second, event.objectName});
        if (named != alias.end())
            alias.erase(named);
        if (it == running.end()) {
            row.marks.push_back({time, callText(*event.getParameters(), "stop") + ": not running", true});
            return;
        }
        ChartBar& bar = row.bars[it->second];
        bar.to = time;
        bar.end = BarEnd::Stop;
        running.erase(it);
    }

    void modify(uint32_t time, const EventModifyEffect& event) {
        const ParameterGroup* params = event.getParameters();
        const std::string object = params->get("object");
        ChartRow& row = rowFor(object);
        row.marks.push_back({time, callText(*params, event.methodName), false});
        // The effect's target changes for every entry it runs under.
        if (event.methodName == "setRenderTarget")
            for (auto& [key, index] : running)
                if (key.second == object)
                    row.bars[index].retargets.push_back({time, targetName(params->get("p2"))});
    }

    // Spans still running at the end run to the show's end.
    void finish(uint32_t showEnd) {
        for (auto& [key, index] : running) {
            ChartBar& bar = rowFor(key.second).bars[index];
            bar.to = std::max(showEnd, bar.from);
        }
        running.clear();
    }

private:
    using Key = std::pair<int, std::string>; // layer, name: the action pool's key

    ChartRow& rowFor(const std::string& name) {
        auto it = rowIndex.find(name);
        if (it == rowIndex.end()) {
            it = rowIndex.emplace(name, chart.rows.size()).first;
            chart.rows.push_back(ChartRow{name, "?", -1, {}, {}});
        }
        return chart.rows[it->second];
    }

    // What a start's framebuffer name draws into: an unknown name leaves the effect on the screen.
    std::string targetName(const std::string& name) const {
        return framebuffers && !name.empty() && framebuffers->contains(name) ? name : "screen";
    }

    TimelineChart& chart;
    const ParameterGroup* framebuffers;
    std::map<std::string, size_t> rowIndex;
    std::map<Key, size_t> running; // index of the open bar in its row
    std::map<std::string, int> alias;
};

} // namespace

TimelineChart TimelineChart::build(const Timeline& timeline, const ParameterGroupSet* effects,
                                   const ParameterGroupSet* system, uint32_t musicLengthMs) {
    TimelineChart chart;
    const ParameterGroup* systemGroup = system ? system->get("system") : nullptr;
    const ParameterGroup* sound = system ? system->get("sound") : nullptr;
    const bool musicPlays = sound && sound->get("play") == "1";
    chart.musicLength = musicPlays ? musicLengthMs : 0;
    chart.checkpoints = timeline.checkpointTimes();
    chart.eventCount = timeline.firingOrder().size();

    const std::vector<uint32_t>& times = timeline.firingTimes();
    uint32_t lastEvent = times.empty() ? 0 : times.back();
    uint32_t lastMark = std::max(lastEvent, chart.checkpoints.empty() ? 0u : chart.checkpoints.back());
    chart.hasStop = systemGroup && systemGroup->contains("stop");
    // Without a stop the engine plays on to 30:00:000.
    chart.showEnd = chart.hasStop ? millisecondsOf(systemGroup->get("stop")) : noStopEnd;
    if (musicPlays && systemGroup)
        chart.startPosition = millisecondsOf(systemGroup->get("start"));
    if (sound) {
        chart.bpm = static_cast<float>(Tempo::beatsPerMinute(sound->get("bpm")));
        chart.bpmProblem = Tempo::problem(sound->get("bpm"));
    }

    Simulation simulation(chart, effects, system ? system->get("framebuffers") : nullptr);
    const std::vector<Event*>& order = timeline.firingOrder();
    for (size_t i = 0; i < order.size() && i < times.size(); ++i) {
        if (!order[i]->getParameters())
            continue;
        if (const auto* start = dynamic_cast<const EventStartEffect*>(order[i]))
            simulation.start(times[i], *start);
        else if (const auto* stop = dynamic_cast<const EventStopEffect*>(order[i]))
            simulation.stop(times[i], *stop);
        else if (const auto* modify = dynamic_cast<const EventModifyEffect*>(order[i]))
            simulation.modify(times[i], *modify);
    }
    simulation.finish(chart.showEnd);

    chart.length = std::max({chart.showEnd, lastMark, chart.musicLength, chart.startPosition});
    for (const ChartRow& row : chart.rows)
        for (const ChartBar& bar : row.bars)
            chart.length = std::max(chart.length, bar.to);
    // A show of no length still gets a second of picture.
    chart.length = std::max(chart.length, 1000u);

    std::stable_sort(chart.rows.begin(), chart.rows.end(), [](const ChartRow& a, const ChartRow& b) {
        // Never started (-1) goes last; otherwise by layer, then name as the action pool orders keys.
        const unsigned la = static_cast<unsigned>(a.layer), lb = static_cast<unsigned>(b.layer);
        return la != lb ? la < lb : a.instance < b.instance;
    });
    return chart;
}
