// The byte sets the commands share, held to their ranges of the blank tables (blank_tables.h)
// at compile time: a set changed by a byte fails the build of the tests.
#include "blank_tables.h"

#include "text/engine/byte_sets.h"

using namespace tav;
using namespace tavtest;

static_assert(Blanks == TableRange(SpaceTabBlanks, 0, 8) && Blanks == TableRange(SpaceLineBlanks, 0, 8) &&
              Blanks == TableRange(ZeroBlanks, 1, 9) && Blanks == TableRange(DelimiterChars, 2, 10));
static_assert(LineBlanks == TableRange(SpaceTabBlanks, 2, 8));
static_assert((ListSeparators | LineBlanks) == TableRange(DelimiterChars, 0, 8));
static_assert((ListSeparators | Blanks) == TableRange(DelimiterChars, 0, 10));
static_assert(BlanksAndZero == TableRange(ZeroBlanks, 0, 9));
static_assert(Signs == TableRange(SignChars, 0, 3));
static_assert((Blanks | ListSeparators) == TableRange(WordBoundaryChars, 0, 10));
static_assert((Blanks | ListSeparators | ByteSet{'|', ':', '/'}) == TableRange(WordBoundaryChars, 0, 13));
static_assert((Blanks.without({' '}) | ListSeparators) == TableRange(WordBoundaryChars, 1, 10));
