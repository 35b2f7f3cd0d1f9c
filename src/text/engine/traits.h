// What an instruction set's traits type gives the loops of loops.inc: a vector register and
// the operations the loops are written in. Each set's source checks its traits against
// VectorTraits, so that a missing or mistyped operation fails there, by name, and not deep
// inside a loop. Every operation is inlined (TAV_INLINE).
#pragma once

#include <concepts>
#include <cstdint>

#include "text/engine/byte_class.h"
#include "text/engine/kernel_table.h"

namespace tav {

// clang-format off
template <typename V>
concept VectorTraits =
    requires(typename V::Vector a, typename V::Vector b, const uint8_t* from, uint8_t* to, uint8_t byte,
             const ByteClass::Row& row, uint32_t bits) {
        // The path the set's row is listed for, and the bytes of its vector.
        requires std::same_as<decltype(V::Path), const VectorPath>;
        requires V::Width == 16 || V::Width == 32;
        // Width bytes at any address.
        { V::Load(from) } -> std::same_as<typename V::Vector>;
        { V::Store(to, a) } -> std::same_as<void>;
        // Every byte the same; every byte 0; a Row in every 16 bytes.
        { V::Splat(byte) } -> std::same_as<typename V::Vector>;
        { V::Zero() } -> std::same_as<typename V::Vector>;
        { V::Repeat(row) } -> std::same_as<typename V::Vector>;
        // Bytewise: all ones where a == b, where a > b as signed bytes; AndNot(a, b) is ~a & b;
        // Sub wraps.
        { V::Equal(a, b) } -> std::same_as<typename V::Vector>;
        { V::GreaterSigned(a, b) } -> std::same_as<typename V::Vector>;
        { V::And(a, b) } -> std::same_as<typename V::Vector>;
        { V::Or(a, b) } -> std::same_as<typename V::Vector>;
        { V::Xor(a, b) } -> std::same_as<typename V::Vector>;
        { V::AndNot(a, b) } -> std::same_as<typename V::Vector>;
        { V::Sub(a, b) } -> std::same_as<typename V::Vector>;
        // The top bit of byte k as bit k (movemask); whether a byte is not 0; the sum of the
        // bytes, each 0..255; the set bits of a 32-bit mask.
        { V::Bits(a) } -> std::same_as<uint32_t>;
        { V::AnyNonzero(a) } -> std::same_as<bool>;
        { V::LaneSum(a) } -> std::same_as<uint32_t>;
        { V::CountBits(bits) } -> std::same_as<uint32_t>;
        // The length from which a copy as it is moves its bytes with `rep movsb`, where the
        // processor says that it does those fast (StringMoves); 0 for never.
        requires std::same_as<decltype(V::StringMovesFrom), const int32_t>;
        requires std::same_as<decltype(V::HasNarrower), const bool>;
        requires std::same_as<decltype(V::HasLookup), const bool>;
    } &&
    // A set with a narrower one hands it the texts shorter than a vector, from NarrowerWidth
    // bytes on (shorter ones go to the byte loops). Only a path before it in EveryVectorPath
    // may be the narrower one: the processor has it.
    // The 16-byte set counts tokens a block at a time, its count kept in a vector register
    // (Tally): the loop needs every general register of a 32-bit processor, and the lanes'
    // count of the wider set runs more instructions here than it saves.
    (V::Width != 16 || requires(typename V::Tally tally, uint32_t bits) {
        { V::TallyOf(bits) } -> std::same_as<typename V::Tally>;
        { V::Added(tally, bits) } -> std::same_as<typename V::Tally>;
        { V::ValueOf(tally) } -> std::same_as<uint32_t>;
    }) &&
    (!V::HasNarrower || requires {
        { V::Narrower } -> std::convertible_to<const VectorKernels*>;
        requires V::NarrowerWidth > 0 && V::NarrowerWidth < V::Width;
    }) &&
    // A set with a byte shuffle looks the bytes below 16 up in a Row, 0 for the others; its
    // class tests by nibble tables are not exact, and their marks are gathered with Min (the
    // lesser of each two bytes, as 0..255).
    (!V::HasLookup || requires(typename V::Vector a, const ByteClass::Row& row) {
        { V::Lookup(row, a) } -> std::same_as<typename V::Vector>;
        { V::Min(a, a) } -> std::same_as<typename V::Vector>;
    });
// clang-format on

}  // namespace tav
