#include "app/EffectRegistry.h"

#include "runtime/DataEffectPool.h"

void registerEffectTemplates(DataEffectPool& templates) {
    (void)templates;
}
