#include "app/EffectRegistry.h"

#include "effects/BloomEffect.h"
#include "effects/DiscoBallEffect.h"
#include "effects/FrequencyEffect.h"
#include "effects/PixelCarpetEffect.h"
#include "runtime/DataEffectPool.h"

// The classes of the show, in the order they are registered. Classes that are not part of
// this build yet are simply absent; DisplayTexture and FadeEffect are built in.
void registerEffectTemplates(DataEffectPool& templates) {
    templates.addEffect("FrequencyEffect", std::make_unique<FrequencyEffect>());
    templates.addEffect("BloomEffect", std::make_unique<BloomEffect>());
    templates.addEffect("DiscoBallEffect", std::make_unique<DiscoBallEffect>());
    templates.addEffect("PixelCarpetEffect", std::make_unique<PixelCarpetEffect>());
}
