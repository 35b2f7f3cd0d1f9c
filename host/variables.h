// Memory variables. A variable's id is what a reference to it carries; ids stay valid
// for the runtime's lifetime because variables are never removed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values.h"

namespace tavhost {

class Variables {
public:
    // The id of the variable, made with no value if it does not exist.
    uint32_t ensure(std::string_view name);
    void assign(std::string_view name, Value value);
    std::optional<uint32_t> find(std::string_view name) const;

    // nullptr for an id that names no variable.
    Value* value(uint32_t id);
    const Value* value(std::string_view name) const;
    const std::string* name(uint32_t id) const;

private:
    struct Variable {
        std::string name;
        Value value;
    };
    std::vector<Variable> list_;  // id 1 is list_[0]: a reference never carries 0
    std::map<std::string, uint32_t, std::less<>> ids_;
};

}  // namespace tavhost
