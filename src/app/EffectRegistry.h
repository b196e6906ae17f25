#pragma once
// Registers every effect class, by class name, as an effect template.
class DataEffectPool;

void registerEffectTemplates(DataEffectPool& templates);
