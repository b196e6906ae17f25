#pragma once
// The schedule of the demo: events by time, fired once each as the demo clock passes them.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/Timestamp.h"
#include "runtime/Event.h"

class Timeline {
public:
    Timeline() = default;
    ~Timeline();
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    // Events at equal times keep the order in which they were added.
    void addEvent(uint32_t time, std::unique_ptr<Event> event);
    bool hasCheckpoint(uint32_t time) const { return checkpoints.count(time) != 0; }
    void addCheckpoint(uint32_t time, std::unique_ptr<Timestamp> stamp);

    // Ready to fire from the first event on. The start position is the clock's (DemoState).
    void init();
    // Fires what fell due, at the demo clock's time of the current frame.
    void update();
    void update(uint32_t now);

    size_t eventCount() const { return events.size(); }
    size_t checkpointCount() const { return checkpoints.size(); }
    // The checkpoint times, ascending.
    std::vector<uint32_t> checkpointTimes() const {
        std::vector<uint32_t> times;
        for (const auto& entry : checkpoints)
            times.push_back(entry.first);
        return times;
    }
    // Events in firing order (valid after init).
    const std::vector<Event*>& firingOrder() const { return order; }
    // The time each of them is stored under, in the same order.
    const std::vector<uint32_t>& firingTimes() const { return orderTimes; }

    uint32_t nextEvent = 0;
    bool halted = false;
    uint32_t lastTime = 0;

private:
    std::multimap<uint32_t, std::unique_ptr<Event>> events;
    std::vector<Event*> order;
    std::vector<uint32_t> orderTimes; // the time of each entry of order
    std::map<uint32_t, std::unique_ptr<Timestamp>> checkpoints;
};
