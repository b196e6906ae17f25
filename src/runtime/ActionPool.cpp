/*
 * Keeps the running effects in a map keyed by padded layer plus name, so that plain string order
 * is draw order. A second map leads from the bare name to that key, which lets remove work without
 * knowing the layer. add enters both maps, remove erases from both, and drawAll and advanceAll
 * walk the first. The pool holds plain pointers and deletes no effect.
 */
#include "runtime/ActionPool.h"

#include <iostream>

#include "assets/FrameBufferObject.h"
#include "base/TextUtils.h"
#include "runtime/Effect.h"

void ActionPool::add(const std::string& name, Effect* effect, int32_t layer) {
    // Negative layers wrap to large values and are refused with everything above 100.
    if (static_cast<uint32_t>(layer) > 100 || !effect)
        return;
    // Unpadded, "10_" would sort before "7_" and layer 10 would be drawn first.
    std::string key = padLeft(intToString(layer), 3) + "_" + name;
    running[key] = effect;
    aliases[name] = key;
}

void ActionPool::remove(const std::string& name) {
    auto alias = aliases.find(name);
    if (alias == aliases.end()) {
        std::cout << "ERROR: ActionPool - error removing '" << name << "' from ActonPool" << std::endl;
        return;
    }
    // Copied first, because erasing the alias destroys the string it holds.
    std::string key = alias->second;
    aliases.erase(alias);
    if (running.erase(key) == 0)
        std::cout << "ERROR: ActionPool - error removing '" << name << "' from ActonPool" << std::endl;
}

void ActionPool::drawAll(uint32_t time, const DrawnHook& afterEach) {
    for (auto& [key, effect] : running) {
        // Unbind the target that was bound, even if draw changed the effect's target.
        FrameBufferObject* target = effect->renderTarget;
        if (target)
            target->bind();
        effect->draw(time);
        // Set after the draw, because frameStep subtracts the previous value: 1016 after 1000
        // gives 16, but would give 0 if stamped earlier.
        effect->lastDrawTime = time;
        if (target)
            target->unbind();
        // Calling an empty std::function throws, and the hook is empty by default.
        if (afterEach)
            afterEach(key, *effect);
    }
}

void ActionPool::advanceAll(uint32_t time) {
    for (auto& [key, effect] : running) {
        effect->advanceTo(time);
        // Stamped as in drawAll, so the first drawn frame afterwards measures its step from here.
        effect->lastDrawTime = time;
    }
}

std::string ActionPool::toString() const {
    std::string text = "ActionPool {\n    Effects:\n";
    for (const auto& entry : running)
        text += "        " + entry.first + " - Effect\n";
    text += "    AliasTable:\n";
    for (const auto& [name, key] : aliases)
        text += "        " + name + " - " + key + "\n";
    return text + "}\n";
}

std::vector<std::string> ActionPool::runningKeys() const {
    std::vector<std::string> keys;
    keys.reserve(running.size());
    for (const auto& entry : running)
        keys.push_back(entry.first);
    return keys;
}
