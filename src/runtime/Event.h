/*
 * Declares what the timeline can fire and the pool of prototypes it is made from. A pool entry is
 * not scheduled itself: clone gives a blank event of the same kind, setParameters and setTime fill
 * it, and fire acts when its time comes. Events own their arguments and time, but only point at
 * the effects they act on.
 */
#pragma once
// Timeline events: start, stop and modify an effect instance at a given time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "assets/NamedPool.h"
#include "base/Timestamp.h"
#include "script/ParameterGroup.h"

class Effect;

class Event {
public:
    Event() = default;
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    virtual void fire() {}
    // Takes the group over and drops it, so a kind that needs its arguments must override this.
    virtual void setParameters(std::unique_ptr<ParameterGroup> group) { (void)group; }
    virtual ParameterGroup* getParameters() const { return nullptr; }
    virtual void setTime(std::unique_ptr<Timestamp> time) { (void)time; }
    virtual Timestamp* getTime() const { return nullptr; }
    // Null means that the kind cannot be cloned; TimelineParser fails the script on it.
    virtual std::unique_ptr<Event> clone() const { return nullptr; }
    virtual std::string describe() const { return "Event {...}"; }
};

// Shared storage of the three event kinds: the argument group and the time, both owned.
class OwningEvent : public Event {
public:
    ParameterGroup* getParameters() const override { return params.get(); }
    void setTime(std::unique_ptr<Timestamp> t) override { time = std::move(t); }
    Timestamp* getTime() const override { return time.get(); }

protected:
    // TimelineParser notes plain pointers to this group for its instance checks, so it must not be
    // replaced while a script is being parsed.
    std::unique_ptr<ParameterGroup> params;
    std::unique_ptr<Timestamp> time;
};

class EventStartEffect : public OwningEvent {
public:
    void fire() override;
    void setParameters(std::unique_ptr<ParameterGroup> group) override;
    // Copies nothing from the template: parameters, time and effect start out empty.
    std::unique_ptr<Event> clone() const override { return std::make_unique<EventStartEffect>(); }
    std::string describe() const override;

    // Stays 0 only until setParameters receives a group.
    int32_t layer = 0;
    std::string objectName;
    // Not owned. Null when the effect pool does not know the name, and fire then does nothing.
    Effect* effect = nullptr;
};

class EventStopEffect : public OwningEvent {
public:
    void fire() override;
    void setParameters(std::unique_ptr<ParameterGroup> group) override;
    std::unique_ptr<Event> clone() const override { return std::make_unique<EventStopEffect>(); }
    std::string describe() const override { return "EventStopEffect {  }\n"; }

    std::string objectName;
};

class EventModifyEffect : public OwningEvent {
public:
    void fire() override;
    void setParameters(std::unique_ptr<ParameterGroup> group) override;
    std::unique_ptr<Event> clone() const override { return std::make_unique<EventModifyEffect>(); }
    std::string describe() const override;

    // A placeholder until setParameters reads the "method" entry.
    std::string methodName = "<method>";
    Effect* effect = nullptr;
};

class DataEventPool;

// The templates every demo has: "start", "stop" and "modify".
void addStandardEventTemplates(DataEventPool& pool);

class DataEventPool : public NamedPool<Event> {
public:
    DataEventPool() : NamedPool(PoolWords{"[Dispose eventPool]", " -> delete ", "", true, true}) {}

    void addEventTemplate(const std::string& keyword, std::unique_ptr<Event> event) {
        add(keyword, std::move(event));
    }
    // The pool keeps ownership; clone the result instead of scheduling it.
    Event* getEventTemplate(const std::string& keyword) const { return find(keyword); }
    std::string toString() const override;
};
