// What the host keeps in the part of a reference record that is its own: which
// variable (by id) or which field (by index) the reference means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bridge/abi.h"

namespace tavhost {

#pragma pack(push, 1)
struct RefBody {
    char type = 'R';
    int16_t where = 0;  // 0: a memory variable; 1 or more: a field of that work area
    uint32_t id = 0;    // the variable's id, or the field's index in its table
};
#pragma pack(pop)
static_assert(offsetof(RefBody, type) == offsetof(tav::HostRef, type));
static_assert(offsetof(RefBody, where) == offsetof(tav::HostRef, where));
static_assert(offsetof(RefBody, id) == offsetof(tav::HostRef, hostData));
static_assert(sizeof(RefBody) <= tav::ResolvedRefSize, "a reference the host builds on request fits 16 bytes");

inline RefBody ReadRef(uint32_t address) {
    RefBody body;
    std::memcpy(&body, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof body);
    return body;
}

inline void WriteRef(void* to, const RefBody& body) { std::memcpy(to, &body, sizeof body); }

// Library addresses arrive as 32-bit words.
template <typename T>
T* AtAddress(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

inline uint32_t WordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace tavhost
