// Names of variables, aliases and fields are case-insensitive: the host keeps them
// folded to upper case. The name table gives each name asked about an index, as the
// library's name lookup expects.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavhost {

std::string FoldName(std::string_view name);

class NameTable {
public:
    // The index of a name, entered on first use.
    int32_t enter(std::string_view name);
    // The folded name of an index, or nullptr.
    const std::string* name(int32_t index) const;

private:
    std::vector<std::string> names_;
    std::map<std::string, int32_t, std::less<>> index_;
};

}  // namespace tavhost
