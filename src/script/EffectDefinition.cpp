/*
 * Answers lookups in the parameter and method sets of one definition, treating a set that was
 * never given as empty, and builds a group of starting values from the declared defaults.
 */
#include "script/EffectDefinition.h"

bool EffectDefinition::hasParameter(const std::string& name) const {
    return parameters && parameters->has(name);
}

ParameterGroup* EffectDefinition::getParameter(const std::string& name) const {
    return parameters ? parameters->get(name) : nullptr;
}

bool EffectDefinition::hasMethod(const std::string& name) const {
    return methods && methods->has(name);
}

ParameterGroup* EffectDefinition::getMethod(const std::string& name) const {
    return methods ? methods->get(name) : nullptr;
}

std::unique_ptr<ParameterGroup> EffectDefinition::makeDefaults() const {
    auto defaults = std::make_unique<ParameterGroup>();
    if (!parameters)
        return defaults;
    for (int i = 0; i < parameters->size(); ++i) {
        std::string name = parameters->keyAt(i);
        // A declaration without a "default" attribute still gets an entry, with an empty value.
        defaults->setDefault(name, parameters->get(name)->get("default"));
    }
    return defaults;
}
