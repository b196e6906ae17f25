#include "runtime/Timeline.h"

#include <iostream>

#include "base/SetupLog.h"
#include "runtime/DemoState.h"

Timeline::~Timeline() {
    SetupLog::out() << "[Disposing Timeline Events]" << std::endl;
    order.clear();
    orderTimes.clear();
    events.clear();
    SetupLog::out() << "[Disposing Timeline Checkpoints]" << std::endl;
    checkpoints.clear();
}

void Timeline::addEvent(uint32_t time, std::unique_ptr<Event> event) {
    if (!event)
        return;
    // A multimap inserts after the elements of equal key, so equal times keep their order.
    events.emplace(time, std::move(event));
}

void Timeline::addCheckpoint(uint32_t time, std::unique_ptr<Timestamp> stamp) {
    checkpoints[time] = std::move(stamp);
}

void Timeline::init() {
    nextEvent = 0;
    lastTime = 0;
    order.clear();
    orderTimes.clear();
    order.reserve(events.size());
    orderTimes.reserve(events.size());
    for (const auto& [time, event] : events) {
        order.push_back(event.get());
        orderTimes.push_back(time);
    }
}

void Timeline::update() {
    update(DemoState::shared.demoTime());
}

void Timeline::update(uint32_t now) {
    if (halted)
        return;
    if (nextEvent >= order.size())
        return;
    uint32_t from = lastTime;
    lastTime = now;
    while (nextEvent < order.size()) {
        // The time an event was stored under: the order is built from it, so the two agree.
        uint32_t t = orderTimes[nextEvent];
        if (t < from || t > now)
            break;
        order[nextEvent]->fire();
        ++nextEvent;
    }
}
