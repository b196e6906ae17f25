/*
 * Fills the template pool with one default-built instance of each listed effect class, stored
 * under a text key. main passes the function to the VRLShowcore constructor instead of calling it,
 * so registration waits until the pool exists. Nothing here keeps a pointer to the instances
 * afterwards.
 */
#include "app/EffectRegistry.h"

#include "effects/BlendEffect.h"
#include "effects/BloomEffect.h"
#include "effects/CubeTransitionEffect.h"
#include "effects/DiscoBallEffect.h"
#include "effects/DisplayTexture.h"
#include "effects/EqualizerTransitionEffect.h"
#include "effects/FadeEffect.h"
#include "effects/FrequencyEffect.h"
#include "effects/GhettoblasterEffect.h"
#include "effects/NeonRibbonEffect.h"
#include "effects/OceanEffect.h"
#include "effects/OutrunEffect.h"
#include "effects/ParticleSystemEffect.h"
#include "effects/PixelCarpetEffect.h"
#include "effects/ShaderEffect.h"
#include "runtime/DataEffectPool.h"

// Every effect class a demo script may name, by class name. The loader calls this when it creates
// the template pool, so DisplayTexture and FadeEffect are there for every script.
void registerEffectTemplates(DataEffectPool& templates) {
    // The key is plain text, not derived from the type: renaming the C++ class leaves it
    // unchanged, while editing the text changes the name the template is found by.
    templates.addEffect("DisplayTexture", std::make_unique<DisplayTexture>());
    templates.addEffect("FadeEffect", std::make_unique<FadeEffect>());
    templates.addEffect("FrequencyEffect", std::make_unique<FrequencyEffect>());
    templates.addEffect("BloomEffect", std::make_unique<BloomEffect>());
    templates.addEffect("OutrunEffect", std::make_unique<OutrunEffect>());
    templates.addEffect("CubeTransitionEffect", std::make_unique<CubeTransitionEffect>());
    templates.addEffect("NeonRibbonEffect", std::make_unique<NeonRibbonEffect>());
    templates.addEffect("BlendEffect", std::make_unique<BlendEffect>());
    templates.addEffect("OceanEffect", std::make_unique<OceanEffect>());
    templates.addEffect("ParticleSystemEffect", std::make_unique<ParticleSystemEffect>());
    templates.addEffect("GhettoblasterEffect", std::make_unique<GhettoblasterEffect>());
    templates.addEffect("DiscoBallEffect", std::make_unique<DiscoBallEffect>());
    templates.addEffect("PixelCarpetEffect", std::make_unique<PixelCarpetEffect>());
    templates.addEffect("EqualizerTransitionEffect", std::make_unique<EqualizerTransitionEffect>());
    // A further effect needs its header included above and a line here; without that line it still
    // compiles, but this function gives the pool no template for it.
    templates.addEffect("ShaderEffect", std::make_unique<ShaderEffect>());
}
