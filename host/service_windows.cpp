// Window facts (titles and positions written into the library's buffers, window lookups)
// and names.
#include <algorithm>
#include <cstring>

#include "host_ref.h"
#include "runtime.h"

namespace tavhost {

std::optional<uint32_t> Runtime::windowTitle(uint32_t number, uint32_t buffer) {
    if (buffer == 0) return std::nullopt;
    const Window* w = windows_.find(number);
    std::string_view title = w ? std::string_view(w->title) : std::string_view("");  // data() never null
    size_t n = std::min(title.size(), tav::TitleBufferSize - 1);
    char* out = AtAddress<char>(buffer);
    std::memcpy(out, title.data(), n);
    out[n] = 0;
    return std::nullopt;
}

// Both positions are written horizontal first.
std::optional<uint32_t> Runtime::windowCursor(uint32_t pair, uint32_t number) {
    if (pair == 0) return std::nullopt;
    int32_t words[2] = {0, 0};
    if (const Window* w = windows_.find(number)) {
        words[0] = w->cursorColumn;
        words[1] = w->cursorRow;
    }
    std::memcpy(AtAddress<void>(pair), words, sizeof words);
    return std::nullopt;
}

std::optional<uint32_t> Runtime::mousePosition(uint32_t pair) {
    if (pair == 0) return std::nullopt;
    int32_t words[2] = {0, 0};
    windows_.mouse(words[0], words[1]);
    std::memcpy(AtAddress<void>(pair), words, sizeof words);
    return std::nullopt;
}

std::optional<uint32_t> Runtime::lookupWindow(uint32_t title, uint32_t flag) {
    if (flag == 1) return windows_.find(WindowList::MainWindow) ? WindowList::MainWindow : 0;
    if (title == 0) return 0;
    return windows_.byTitle(AtAddress<const char>(title));
}

// A name that the host knows as a memory variable or as a field of any open table.
std::optional<uint32_t> Runtime::findName(uint32_t nameAddress) {
    if (nameAddress == 0) return static_cast<uint32_t>(-1);
    std::string name = AtAddress<const char>(nameAddress);
    bool known = variables_.find(name).has_value();
    for (const auto& [area, t] : workAreas_.tables()) known = known || t.field(name).has_value();
    if (!known) return static_cast<uint32_t>(-1);
    return static_cast<uint32_t>(names_.enter(name));
}

// where 0 and -1 both mean the memory variables; 1 and up a work area.
std::optional<uint32_t> Runtime::resolveName(int32_t index, int32_t where, uint32_t area) {
    const std::string* name = names_.name(index);
    if (name == nullptr) return 0;
    RefBody ref;
    if (where == 0 || where == -1) {
        auto id = variables_.find(*name);
        if (!id) return 0;
        ref.id = *id;
    } else {
        const Table* t = where >= 1 ? workAreas_.table(where) : nullptr;
        auto field = t ? t->field(*name) : std::nullopt;
        if (!field) return 0;
        ref.where = static_cast<int16_t>(where);
        ref.id = *field;
    }
    if (area != 0) WriteRef(AtAddress<void>(area), ref);
    return 1;
}

}  // namespace tavhost
