#pragma once
// What one definition file declares: the parameters a block accepts and the
// methods the timeline may call on an effect of that class.
#include <memory>
#include <string>

#include "script/ParameterGroup.h"

class EffectDefinition {
public:
    EffectDefinition() = default;
    EffectDefinition(const EffectDefinition&) = delete;
    EffectDefinition& operator=(const EffectDefinition&) = delete;

    bool hasParameter(const std::string& name) const;
    // Description group (attribute name -> value) of a declared parameter, or null.
    ParameterGroup* getParameter(const std::string& name) const;
    bool hasMethod(const std::string& name) const;
    // Signature group ("00", "01", ... -> argument type) of a declared method, or null.
    ParameterGroup* getMethod(const std::string& name) const;
    // Every declared parameter mapped to its "default" attribute, in name order.
    std::unique_ptr<ParameterGroup> makeDefaults() const;

    void setParameters(std::unique_ptr<ParameterGroupSet> set) { parameters = std::move(set); }
    void setMethods(std::unique_ptr<ParameterGroupSet> set) { methods = std::move(set); }
    const ParameterGroupSet* getParameters() const { return parameters.get(); }
    const ParameterGroupSet* getMethods() const { return methods.get(); }

private:
    std::unique_ptr<ParameterGroupSet> parameters;
    std::unique_ptr<ParameterGroupSet> methods;
};
