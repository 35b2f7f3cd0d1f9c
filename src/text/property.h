// Whether a line of text assigns a given property, over texts given as a pointer and a
// length, apart from the handler so that the match can be tested and fuzzed alone.
#pragma once

#include <cstdint>

namespace tav {

// I2PROPERTY on resolved texts. A name written ".name" is looked for after the line's
// first period; one written "<name>" is a tag. The result:
//   the 1-based position of the '=' after the name, blanks between allowed;
//   minus the position of the name's last character when the line ends with the name, or
//     blanks follow it and then no '=' (or nothing);
//   1 for a tag line "<name>";
//   0 when the line is not about the name.
int32_t MatchProperty(const uint8_t* name, int32_t nameLength, const uint8_t* line, int32_t lineLength);

// The plain twin, which the fast match is tested and fuzzed against (text/twins/, in the
// tests' build alone).
namespace plain {
int32_t MatchProperty(const uint8_t* name, int32_t nameLength, const uint8_t* line, int32_t lineLength);
}  // namespace plain

}  // namespace tav
