// The command registry: a row per command. Each handler is defined in its family's source;
// ENCRYPT and DECRYPT share one.
#pragma once

#include "bridge/abi.h"

namespace tav {

// DispatchAPI gives the host this object's address as a 32-bit number, so it has to stay in place
// while the library is loaded.
extern const CommandTable Commands;
// The extern matters: a const array at namespace scope would otherwise be private to the source
// that defines it.
extern const CommandInfo CommandRows[];
// Must equal the rows in commands.cpp. A row too many does not compile, but a row too few leaves a
// zeroed entry at the end that the table still counts.
constexpr int CommandCount = 44;

// bridge/mytest.cpp
void TAV_FASTCALL MYTEST(ArgBlock* args);

// files/cipher.cpp
void TAV_FASTCALL TextCipher(ArgBlock* args);  // ENCRYPT and DECRYPT: the cipher is its own inverse

// files/file_utils.cpp
void TAV_FASTCALL ADDFILEA2B(ArgBlock* args);
void TAV_FASTCALL SETFILE_R(ArgBlock* args);
void TAV_FASTCALL SETFILE_RW(ArgBlock* args);

// print/print_file.cpp
void TAV_FASTCALL PRINTFILE(ArgBlock* args);

// print/printer.cpp
void TAV_FASTCALL OPENDC(ArgBlock* args);
void TAV_FASTCALL CLOSEDC(ArgBlock* args);

// print/tavrin.cpp
void TAV_FASTCALL TAVRIN(ArgBlock* args);

// text/append.cpp
void TAV_FASTCALL ADDS2TOS1(ArgBlock* args);

// text/before_after.cpp
void TAV_FASTCALL BEFOREATC(ArgBlock* args);
void TAV_FASTCALL AFTERATC(ArgBlock* args);

// text/char_class.cpp
void TAV_FASTCALL IFODDCHAR(ArgBlock* args);
void TAV_FASTCALL ATDIGIT(ArgBlock* args);
void TAV_FASTCALL ATNONDIGIT(ArgBlock* args);
void TAV_FASTCALL ATNONALNUM(ArgBlock* args);

// text/property.cpp
void TAV_FASTCALL I2PROPERTY(ArgBlock* args);

// text/tokens.cpp
void TAV_FASTCALL TOKENCOUNT(ArgBlock* args);
// Its integer is required, while the one of TOKENCOUNT and ATDELIM may be left out, so those need
// the argument count before they read it.
void TAV_FASTCALL ITHCHAR(ArgBlock* args);
void TAV_FASTCALL ATDELIM(ArgBlock* args);
void TAV_FASTCALL ATWORD(ArgBlock* args);

// text/trim.cpp
void TAV_FASTCALL CTRIM(ArgBlock* args);
void TAV_FASTCALL TO1LINE(ArgBlock* args);

// text/word_compare.cpp
void TAV_FASTCALL ATCW(ArgBlock* args);
void TAV_FASTCALL EQC(ArgBlock* args);

// windows/cursor.cpp
void TAV_FASTCALL VARORFIELD(ArgBlock* args);
void TAV_FASTCALL SHOWCURSOR(ArgBlock* args);
void TAV_FASTCALL HIDECURSOR(ArgBlock* args);
void TAV_FASTCALL SETCURSOR(ArgBlock* args);

// windows/geometry.cpp
void TAV_FASTCALL TOPTITLE(ArgBlock* args);
// Both arguments are required references, so a call gives two places to store into.
void TAV_FASTCALL MOUSEPOSVH(ArgBlock* args);
void TAV_FASTCALL GETCURSVHP(ArgBlock* args);
void TAV_FASTCALL GETWHANDLE(ArgBlock* args);
// From here to HWRIGHT the one argument is optional, as for GETWHANDLE, so each needs an answer
// for a call without it.
void TAV_FASTCALL HWTOP(ArgBlock* args);
void TAV_FASTCALL HWBOTTOM(ArgBlock* args);
void TAV_FASTCALL HWLEFT(ArgBlock* args);
void TAV_FASTCALL HWRIGHT(ArgBlock* args);
void TAV_FASTCALL HROWSCOLSP(ArgBlock* args);

// windows/state.cpp
void TAV_FASTCALL HSELECTWIN(ArgBlock* args);
// The integer is required here as for the rest of this group, but the pattern does not limit its
// range; WindowOf turns zero and negatives into 0.
void TAV_FASTCALL HSENDBHIND(ArgBlock* args);
void TAV_FASTCALL HSHOWWIN(ArgBlock* args);
void TAV_FASTCALL HHIDEWIN(ArgBlock* args);
void TAV_FASTCALL HCLOSEWIN(ArgBlock* args);

}  // namespace tav
