// A test's text as the scanners take it: its bytes and their number.
#pragma once

#include <cstdint>
#include <string>

namespace tavtest {

inline const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
inline int32_t Length(const std::string& s) { return static_cast<int32_t>(s.size()); }

}  // namespace tavtest
