/*
 * Carries out the timeline's start, stop and modify events on effect instances and the shared
 * action pool. For start and modify, setParameters resolves the instance by name and keeps a plain
 * pointer, so the effect pool must be filled before it and outlive the last firing. Firing then
 * writes the event's own time into the effect before handing it on, so setTime has to come before
 * fire.
 */
#include "runtime/Event.h"

#include <iostream>

#include "assets/DataFBOPool.h"
#include "base/TextUtils.h"
#include "runtime/ActionPool.h"
#include "runtime/DataEffectPool.h"
#include "runtime/DemoState.h"
#include "runtime/Effect.h"

namespace {

constexpr int32_t defaultLayer = 50;

DataPool* registeredPool(const char* name) {
    return DemoState::shared.data ? DemoState::shared.data->getPool(name) : nullptr;
}

// The instance of that name in "effectPool", or none when there is no such pool.
Effect* lookUpEffect(const std::string& name) {
    // dynamic_cast of null gives null, so the one test below covers a missing registry, a missing
    // pool and a pool of another type.
    auto* pool = dynamic_cast<DataEffectPool*>(registeredPool("effectPool"));
    return pool ? pool->getEffect(name) : nullptr;
}

uint32_t totalOf(const Timestamp* time) {
    return time ? static_cast<uint32_t>(time->totalMilliseconds) : 0;
}

} // namespace

// A null group empties params and leaves layer, name and effect as they were.
void EventStartEffect::setParameters(std::unique_ptr<ParameterGroup> group) {
    params = std::move(group);
    if (!params)
        return;
    layer = defaultLayer;
    // p2 is the second argument of the call: with 7 there the layer is 7, and with none, or one
    // that is no integer, it stays 50.
    if (params->contains("p2") && isInteger(params->get("p2")))
        layer = toInt(params->get("p2"));
    objectName = params->get("object");
    effect = lookUpEffect(objectName);
}

void EventStartEffect::fire() {
    // The parser names only existing instances; an event built by hand may not.
    if (!effect)
        return;
    effect->startTime = totalOf(time.get());
    // Reset first, so a target from an earlier start does not linger when this one names none or
    // an unknown one.
    effect->renderTarget = nullptr;
    if (params && params->contains("p3")) {
        // Looked up on every firing: the target may differ between two starts.
        auto* fbos = dynamic_cast<DataFBOPool*>(registeredPool("fboPool"));
        std::string target = params->get("p3");
        if (fbos && fbos->contains(target))
            effect->renderTarget = fbos->getFBO(target);
    }
    // The name goes along with the effect because a stop event removes by name.
    if (DemoState::shared.action)
        DemoState::shared.action->add(objectName, effect, layer);
}

std::string EventStartEffect::describe() const {
    if (!params)
        return "EventStartEffect {  }\n";
    return "EventStartEffect {\n" + params->dump() + "}\n";
}

void EventStopEffect::setParameters(std::unique_ptr<ParameterGroup> group) {
    params = std::move(group);
    if (params)
        objectName = params->get("object");
}

void EventStopEffect::fire() {
    if (DemoState::shared.action)
        DemoState::shared.action->remove(objectName);
}

void EventModifyEffect::setParameters(std::unique_ptr<ParameterGroup> group) {
    params = std::move(group);
    if (!params)
        return;
    methodName = params->get("method");
    effect = lookUpEffect(params->get("object"));
}

void EventModifyEffect::fire() {
    if (!effect)
        return;
    // The event's own time, also when it fires late (replay before a start position).
    effect->methodTime = totalOf(time.get());
    // The group stays owned by the event, so the same call can be fired again in a replay.
    effect->callMethod(methodName, params.get());
}

std::string EventModifyEffect::describe() const {
    if (!params)
        return "EventModifyEffect {  }\n";
    return "EventModifyEffect {\n" + params->dump() + "}\n";
}

std::string DataEventPool::toString() const {
    if (size() == 0)
        return "EventPool { EMPTY }\n";
    std::string text = "EventPool {\n";
    // An entry without an event prints its keyword and an empty value.
    for (const auto& [keyword, event] : items)
        text += "    " + keyword + " = " + (event ? event->describe() : std::string("\n"));
    return text + "}\n";
}

void addStandardEventTemplates(DataEventPool& pool) {
    pool.addEventTemplate("start", std::make_unique<EventStartEffect>());
    pool.addEventTemplate("stop", std::make_unique<EventStopEffect>());
    pool.addEventTemplate("modify", std::make_unique<EventModifyEffect>());
}
