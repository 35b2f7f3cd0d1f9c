/*
 * Tells the host which commands the library offers: a row holds a command's name, the function
 * that answers it, the number of arguments it may take and the pattern of their types. DispatchAPI
 * hands the host the table's address on attach and on a table query, and later calls a handler by
 * the address in the request.
 */
#include "bridge/commands.h"

namespace tav {

// The number counts optional arguments too, and a leading dot in the pattern marks those.
// IFODDCHAR's "I,.R" is 2: an integer it must get and a reference it may.
const CommandInfo CommandRows[CommandCount] = {
    {"TAVRIN", TAVRIN, 5, ".?,.?,.I,.N,.C"},
    {"MYTEST", MYTEST, 1, ".?"},
    {"IFODDCHAR", IFODDCHAR, 2, "I,.R"},
    {"TOKENCOUNT", TOKENCOUNT, 2, "?,.I"},
    {"ITHCHAR", ITHCHAR, 2, "?,I"},
    {"ATDELIM", ATDELIM, 4, "?,.?,.?,.I"},
    {"ATWORD", ATWORD, 2, "?,.?"},
    {"ATDIGIT", ATDIGIT, 2, "?,.I"},
    {"ATNONDIGIT", ATNONDIGIT, 2, "?,.I"},
    {"ATNONALNUM", ATNONALNUM, 2, "?,.I"},
    {"ATCW", ATCW, 4, "?,?,.?,.I"},
    {"EQC", EQC, 3, "?,?,.I"},
    {"CTRIM", CTRIM, 2, "?,.I"},
    {"TO1LINE", TO1LINE, 1, "?"},
    {"ADDS2TOS1", ADDS2TOS1, 3, "R,?,.I"},
    {"I2PROPERTY", I2PROPERTY, 2, "?,?"},
    {"BEFOREATC", BEFOREATC, 3, "?,?,.I"},
    {"AFTERATC", AFTERATC, 3, "?,?,.I"},
    {"PRINTFILE", PRINTFILE, 3, "C,C,.I"},
    {"TOPTITLE", TOPTITLE, 0, ""},
    {"MOUSEPOSVH", MOUSEPOSVH, 2, "R,R"},
    {"GETCURSVHP", GETCURSVHP, 3, "?,R,R"},
    {"GETWHANDLE", GETWHANDLE, 1, ".?"},
    {"HWTOP", HWTOP, 1, ".?"},
    {"HWBOTTOM", HWBOTTOM, 1, ".?"},
    {"HWLEFT", HWLEFT, 1, ".?"},
    {"HWRIGHT", HWRIGHT, 1, ".?"},
    {"HROWSCOLSP", HROWSCOLSP, 3, "?,R,R"},
    {"HSELECTWIN", HSELECTWIN, 1, "I"},
    {"HSENDBHIND", HSENDBHIND, 1, "I"},
    {"HSHOWWIN", HSHOWWIN, 1, "I"},
    {"HHIDEWIN", HHIDEWIN, 1, "I"},
    {"HCLOSEWIN", HCLOSEWIN, 1, "I"},
    {"VARORFIELD", VARORFIELD, 2, "C,.I"},
    {"SHOWCURSOR", SHOWCURSOR, 0, ""},
    {"HIDECURSOR", HIDECURSOR, 0, ""},
    {"SETCURSOR", SETCURSOR, 1, ".I"},
    {"ADDFILEA2B", ADDFILEA2B, 2, "C,C"},
    {"SETFILE_R", SETFILE_R, 1, "C"},
    {"SETFILE_RW", SETFILE_RW, 1, "C"},
    {"ENCRYPT", TextCipher, 2, "?,C"},
    {"DECRYPT", TextCipher, 2, "?,C"},
    {"OPENDC", OPENDC, 2, ".I,.R"},
    {"CLOSEDC", CLOSEDC, 0, ""},
};

const CommandTable Commands = {nullptr, CommandCount, CommandRows};

}  // namespace tav
