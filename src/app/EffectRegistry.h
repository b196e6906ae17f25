#pragma once
// Registers every effect class that is not built in, by class name, as an effect template.
class DataEffectPool;

void registerEffectTemplates(DataEffectPool& templates);
