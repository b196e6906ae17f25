#include "app/EffectRegistry.h"

#include "effects/BloomEffect.h"
#include "effects/EqualizerTransitionEffect.h"
#include "effects/FrequencyEffect.h"
#include "runtime/DataEffectPool.h"

// The classes of the show, in the order they are registered. Classes that are not part of
// this build yet are simply absent; DisplayTexture and FadeEffect are built in.
void registerEffectTemplates(DataEffectPool& templates) {
    templates.addEffect("FrequencyEffect", std::make_unique<FrequencyEffect>());
    templates.addEffect("BloomEffect", std::make_unique<BloomEffect>());
    templates.addEffect("EqualizerTransitionEffect", std::make_unique<EqualizerTransitionEffect>());
}
