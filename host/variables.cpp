/*
 * Keeps variables in a vector and a map from folded name to id, so a name and its id reach the
 * same entry. Entries are only appended, but growth can move them: a pointer from value() or
 * name() may dangle once ensure() adds a variable.
 */
#include "variables.h"

#include "names.h"

namespace tavhost {

uint32_t Variables::ensure(std::string_view name) {
    std::string folded = FoldName(name);
    auto found = ids_.find(folded);
    if (found != ids_.end()) return found->second;
    list_.push_back({folded, Value::None()});
    // Read after the push: the first variable gets 1 and lies at list_[0].
    auto id = static_cast<uint32_t>(list_.size());
    ids_.emplace(std::move(folded), id);
    return id;
}

void Variables::assign(std::string_view name, Value value) { *this->value(ensure(name)) = std::move(value); }

std::optional<uint32_t> Variables::find(std::string_view name) const {
    auto found = ids_.find(FoldName(name));
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

Value* Variables::value(uint32_t id) {
    if (id == 0 || id > list_.size()) return nullptr;
    return &list_[id - 1].value;
}

const Value* Variables::value(std::string_view name) const {
    auto id = find(name);
    return id ? &list_[*id - 1].value : nullptr;
}

const std::string* Variables::name(uint32_t id) const {
    if (id == 0 || id > list_.size()) return nullptr;
    return &list_[id - 1].name;
}

}  // namespace tavhost
