/*
 * Folds ASCII letters to upper case and numbers each distinct name by its position in names_, so
 * "Total" and "TOTAL" share an index. Nothing is removed, so an index keeps its meaning.
 */
#include "names.h"

namespace tavhost {

std::string FoldName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int32_t NameTable::enter(std::string_view name) {
    std::string folded = FoldName(name);
    auto found = index_.find(folded);
    if (found != index_.end()) return found->second;
    auto index = static_cast<int32_t>(names_.size());
    names_.push_back(folded);
    index_.emplace(std::move(folded), index);
    return index;
}

// The pointer holds until enter adds a name, which may move the strings.
const std::string* NameTable::name(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= names_.size()) return nullptr;
    return &names_[static_cast<size_t>(index)];
}

}  // namespace tavhost
