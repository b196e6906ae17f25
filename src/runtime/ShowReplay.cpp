#include "runtime/ShowReplay.h"

#include "runtime/ActionPool.h"
#include "runtime/DemoState.h"
#include "runtime/Timeline.h"

namespace ShowReplay {

uint32_t replayTo(Timeline& timeline, ActionPool& action, uint32_t target,
                  const std::function<void(uint32_t)>& atFrame) {
    timeline.nextEvent = 0;
    timeline.lastTime = 0;
    uint32_t frames = 0;
    for (uint64_t k = 0;; ++k) {
        // Whole milliseconds, as the capture's frame times.
        const uint32_t t = static_cast<uint32_t>(k * 1000u / 60u);
        if (t >= target)
            break;
        // Events and effects read the clock as in a drawn frame.
        DemoState::shared.setDemoTime(t);
        if (atFrame)
            atFrame(t);
        timeline.update(t);
        action.advanceAll(t);
        ++frames;
    }
    DemoState::shared.setDemoTime(target);
    timeline.update(target);
    return frames;
}

} // namespace ShowReplay
