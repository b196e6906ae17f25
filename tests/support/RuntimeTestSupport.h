#pragma once
// Helpers shared by the runtime tests: log capture and effects/events that record their calls.
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/FrameBufferObject.h"
#include "runtime/Effect.h"
#include "runtime/Event.h"
#include "support/StdoutCapture.h"

// Writes "label@time" for each draw and "label.method" for each method call into a shared journal.
class RecordingEffect : public Effect {
public:
    RecordingEffect() = default;
    RecordingEffect(std::string label, std::vector<std::string>* journal, int* destroyed = nullptr)
        : label(std::move(label)), journal(journal), destroyed(destroyed) {}
    ~RecordingEffect() override {
        if (destroyed)
            ++*destroyed;
    }

    void draw(uint32_t time) override {
        lastDrawTimesSeen.push_back(lastDrawTime);
        boundTargets.push_back(FBOBindStack::top());
        if (clearTargetInDraw)
            renderTarget = nullptr;
        if (journal)
            journal->push_back(label + "@" + std::to_string(time));
    }
    void callMethod(std::string method, ParameterGroup* group) override {
        lastGroup = group;
        if (journal)
            journal->push_back(label + "." + method);
    }
    std::unique_ptr<Effect> clone() const override { return std::make_unique<RecordingEffect>(); }

    std::string label;
    std::vector<std::string>* journal = nullptr;
    int* destroyed = nullptr;
    std::vector<uint32_t> lastDrawTimesSeen;
    ParameterGroup* lastGroup = nullptr;
    std::vector<FrameBufferObject*> boundTargets; // top of the bind stack at each draw
    bool clearTargetInDraw = false;               // as a method that drops the target would
};

// An event that writes its label into a journal when it fires.
class RecordingEvent : public OwningEvent {
public:
    RecordingEvent(std::string label, std::vector<std::string>* journal, int* destroyed = nullptr)
        : label(std::move(label)), journal(journal), destroyed(destroyed) {}
    ~RecordingEvent() override {
        if (destroyed)
            ++*destroyed;
    }
    void fire() override { journal->push_back(label); }

    std::string label;
    std::vector<std::string>* journal;
    int* destroyed;
};
