#include "runtime/DemoState.h"

#include "runtime/Timeline.h"

DemoState DemoState::shared;

uint32_t DemoState::demoTime() const {
    const uint32_t offset = timeline ? timeline->startOffset : 0;
    return offset + (currentTicks - startTicks);
}
