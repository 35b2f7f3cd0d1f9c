/*
 * Turns a seed and an index into one random test call: the host it runs against and either a list
 * of requests or a command row with its argument records. MakeCall draws from one Rng, building
 * the host's windows and names first, because Maker later picks window numbers and titles from
 * them. Maker then makes one record per role letter and enters the variables and fields that the
 * records refer to in the host plan. The byte streams of the fields are laid out after the last
 * record. Describe and Summary turn a finished plan into one line of text.
 */
#include "call_plan.h"

#include <cstdio>
#include <cstring>

namespace release {

using namespace std::string_literals;

// clang-format off
const RowInfo Rows[RowCount] = {
    {"TAVRIN", 5, ".?,.?,.I,.N,.C"}, {"MYTEST", 1, ".?"},        {"IFODDCHAR", 2, "I,.R"},
    {"TOKENCOUNT", 2, "?,.I"},       {"ITHCHAR", 2, "?,I"},      {"ATDELIM", 4, "?,.?,.?,.I"},
    {"ATWORD", 2, "?,.?"},           {"ATDIGIT", 2, "?,.I"},     {"ATNONDIGIT", 2, "?,.I"},
    {"ATNONALNUM", 2, "?,.I"},       {"ATCW", 4, "?,?,.?,.I"},   {"EQC", 3, "?,?,.I"},
    {"CTRIM", 2, "?,.I"},            {"TO1LINE", 1, "?"},        {"ADDS2TOS1", 3, "R,?,.I"},
    {"I2PROPERTY", 2, "?,?"},        {"BEFOREATC", 3, "?,?,.I"}, {"AFTERATC", 3, "?,?,.I"},
    {"PRINTFILE", 3, "C,C,.I"},      {"TOPTITLE", 0, ""},        {"MOUSEPOSVH", 2, "R,R"},
    {"GETCURSVHP", 3, "?,R,R"},      {"GETWHANDLE", 1, ".?"},    {"HWTOP", 1, ".?"},
    {"HWBOTTOM", 1, ".?"},           {"HWLEFT", 1, ".?"},        {"HWRIGHT", 1, ".?"},
    {"HROWSCOLSP", 3, "?,R,R"},      {"HSELECTWIN", 1, "I"},     {"HSENDBHIND", 1, "I"},
    {"HSHOWWIN", 1, "I"},            {"HHIDEWIN", 1, "I"},       {"HCLOSEWIN", 1, "I"},
    {"VARORFIELD", 2, "C,.I"},       {"SHOWCURSOR", 0, ""},      {"HIDECURSOR", 0, ""},
    {"SETCURSOR", 1, ".I"},          {"ADDFILEA2B", 2, "C,C"},   {"SETFILE_R", 1, "C"},
    {"SETFILE_RW", 1, "C"},          {"ENCRYPT", 2, "?,C"},      {"DECRYPT", 2, "?,C"},
    {"OPENDC", 2, ".I,.R"},          {"CLOSEDC", 0, ""},
};
// clang-format on

namespace {

// What each argument of a row is for, one letter an argument:
//   T a text            t a text that holds the text before it (a haystack)
//   S a word to search  Y a property name     D a delimiter set     K a cipher key
//   O options (a sum of bits)   P a position     Q an occurrence     k a character code
//   w a window number   W a window number or title   c TAVRIN's window choice
//   n copies            e an enlargement     f, F a file name        p a printer name
//   m a name            a a work area        R a reference to store through
//   V a variable that holds text              A anything
const char* const Roles[RowCount] = {
    "cwnef", "A",   "kR",  "TO",  "TP", "TDOP", "TO",  "TO", "TO", "TO", "StQO", "TtO", "TO",  "T", "VTO",
    "Yt",    "StO", "StO", "pFO", "",   "RR",   "wRR", "W",  "W",  "W",  "W",    "W",   "wRR", "w", "w",
    "w",     "w",   "w",   "ma",  "",   "",     "k",   "FF", "F",  "F",  "TK",   "TK",  "OR",  "",
};

// The s suffix keeps the bytes after a NUL, as in the second set, which a plain literal would cut
// off there. The set of high bytes is split into two literals because a hex escape takes in the
// hex digits that follow it: joined, \xff would run on into the "aA" after it.
const std::string Alphabets[] = {
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.;:-"s,
    " \t\r\n\v\f\x1a\0ab0"s,
    ",; \t\r\nab"s,
    "0123456789.-+ ax"s,
    "aZ_9.q-b"s,
    "abcABC -=.<>\t"s,
    "\x80\x84\x94\xe9\xff"
    "aA ,0"s,
    "ab \r\n"s,
    "ab,;|:/ -\r\n\t"s,
    "aAbB"s,
};
// MakeText draws a style below this count plus 4. With the ten sets here, 0 to 9 choose a set, 10
// gives random bytes, 11 and 12 give short runs, and 13 gives one long run between two short
// texts.
constexpr uint32_t AlphabetCount = sizeof Alphabets / sizeof Alphabets[0];

// A quarter of the lengths are 0 to 8 and a quarter come from the edge list. The rest grow rarer
// as they grow longer: 28 in 100 up to 308, 14 up to 5099, 6 up to 74999 and 2 up to 1269999.
size_t PickLength(Rng& rng) {
    // Each multiple of 16 here stands with its two neighbours, so that a scan working in blocks
    // ends just before, on and just after a block's end.
    static const size_t edges[] = {15, 16, 17, 31, 32,  33,  47,  48,  49,  63, 64,
                                   65, 95, 96, 97, 127, 128, 129, 255, 256, 257};
    const uint32_t r = rng.below(100);
    if (r < 25) return rng.below(9);
    if (r < 50) return rng.pick(edges);
    if (r < 78) return 9 + rng.below(300);
    if (r < 92) return 300 + rng.below(4800);
    if (r < 98) return 5000 + rng.below(70000);
    return 70000 + rng.below(1200000);
}

// Returns exactly `length` bytes in each style; callers rely on this for texts that must stay
// short.
std::string MakeText(Rng& rng, size_t length) {
    std::string text;
    text.reserve(length);
    const uint32_t style = rng.below(AlphabetCount + 4);
    if (style == AlphabetCount + 3) {  // a few bytes, a long run of one, a few bytes
        static const char runs[] = {'\n', '\r', ' ', '\t', ',', '0', 'a', '\0'};
        const size_t head = rng.below(41), tail = rng.below(41);
        // The head is cut to the length asked for, and the run shrinks to nothing before the tail
        // does. Length 100 with head 10 and tail 5 gives a run of 85; length 30 with head 20 and
        // tail 15 gives no run and a tail of 10.
        text = MakeText(rng, std::min(head, length));
        const size_t run = length > text.size() + tail ? length - text.size() - tail : 0;
        text.append(run, rng.pick(runs));
        text += MakeText(rng, length - text.size());
        return text;
    }
    if (style < AlphabetCount) {
        const std::string& alphabet = Alphabets[style];
        while (text.size() < length) text += alphabet[rng.below(static_cast<uint32_t>(alphabet.size()))];
    } else if (style == AlphabetCount) {  // any byte
        while (text.size() < length) text += static_cast<char>(rng.below(256));
    } else {  // runs of one byte, some longer than a vector block
        while (text.size() < length) {
            const std::string& alphabet = Alphabets[rng.below(AlphabetCount)];
            const char c = alphabet[rng.below(static_cast<uint32_t>(alphabet.size()))];
            // Three runs in ten may reach 300 bytes, the others 8. The set is drawn anew for each
            // run, so neighbouring runs can come from different sets, and the last run is clipped
            // to the length.
            const size_t run = rng.percent(30) ? 1 + rng.below(300) : 1 + rng.below(8);
            text.append(std::min(run, length - text.size()), c);
        }
    }
    return text;
}

// Setting bit 32 folds 'A' (65) onto 'a' (97), so one range test covers both cases, and flipping
// the same bit swaps them. Digits, punctuation and bytes above 127 stay as they are and use up no
// draw.
std::string FlipCase(Rng& rng, std::string s) {
    for (char& c : s)
        if (((c | 32) >= 'a' && (c | 32) <= 'z') && rng.percent(40)) c = static_cast<char>(c ^ 32);
    return s;
}

// A word to look for: short, mostly letters, sometimes with blanks around it.
std::string MakeWord(Rng& rng) {
    static const std::string forms[] = {"ab"s, "a"s,  "key"s, "Name"s, "x_1"s,   "aaaa"s, "abcd"s, "é"s, "="s,
                                        ":"s,  ", "s, " "s,   ""s,     "  ab "s, "a\0b"s, "\r\n"s, "-"s, "ab-cd"s};
    // Six words in ten come from the list, two are random texts of 1 to 6 bytes, and two are texts
    // of up to 299 bytes, which the remainder keeps far below what PickLength can return.
    if (rng.percent(60)) return rng.pick(forms);
    if (rng.percent(50)) return MakeText(rng, 1 + rng.below(6));
    return MakeText(rng, PickLength(rng) % 300);
}

// A text of about `length` bytes that holds the word, or a part of it, here and there.
std::string Embed(Rng& rng, const std::string& word, size_t length) {
    static const std::string seams[] = {""s,  " "s,    ","s,  ";"s, "|"s, ":"s, "/"s,
                                        "-"s, "\r\n"s, "\t"s, "x"s, "_"s, "."s};
    std::string text;
    // At least 4 bytes of filler, even for length 0: the position in it is taken modulo its size,
    // which must not be zero.
    const std::string filler = MakeText(rng, std::max<size_t>(length, 4));
    size_t used = 0;
    while (text.size() < length) {
        // Takes up to 39 bytes from where the last piece stopped and never reads past the filler's
        // end; once the end is reached the position wraps to 0.
        const size_t piece = std::min(filler.size() - used, static_cast<size_t>(rng.below(40)));
        text.append(filler, used, piece);
        used = (used + piece) % filler.size();
        std::string form = word;
        const uint32_t r = rng.below(10);
        // Keeps 1 to all of the word's bytes, so the whole word can still come out. The near miss
        // flips the lowest bit of the last byte, making "ab" into "ac". An empty word skips both,
        // since it has no last byte to change.
        if (r < 2 && !form.empty()) form.resize(1 + rng.below(static_cast<uint32_t>(form.size())));  // abbreviated
        else if (r < 3 && !form.empty()) form.back() = static_cast<char>(form.back() ^ 1);           // a near miss
        text += rng.pick(seams) + FlipCase(rng, form) + rng.pick(seams);
        // Ends the text early in one round of ten, whatever length was asked for. On the other
        // side, the last round may carry the text past that length.
        if (rng.percent(10)) break;
    }
    // Added without a seam after it, so that a match can end on the text's last byte.
    if (rng.percent(20)) text += FlipCase(rng, word);  // right at the end
    return text;
}

// Four in ten come from the list of limits, a quarter are small numbers, a quarter are sums of
// option bits, and the last tenth are random 32-bit values.
int32_t PickInteger(Rng& rng) {
    static const int32_t interesting[] = {INT32_MIN, -100000, -32769, -32768, -10,   -9,    -5,    -2,       -1,
                                          0,         1,       2,      3,      4,     5,     7,     8,        9,
                                          12,        16,      31,     32,     255,   256,   257,   260,      512,
                                          516,       768,     1000,   1001,   32767, 32768, 65535, INT32_MAX};
    // Holds the ATCW options 1, 2, 4, 8 and 256 along with bits that are none of its options. Each
    // is taken three times in ten, so a sum of 0 can come out too.
    static const int32_t bits[] = {1, 2, 4, 8, 16, 32, 256, 512};
    const uint32_t r = rng.below(100);
    if (r < 40) return rng.pick(interesting);
    if (r < 65) return rng.between(-5, 40);
    if (r < 90) {
        int32_t sum = 0;
        for (int32_t b : bits)
            if (rng.percent(30)) sum |= b;
        return sum;
    }
    return static_cast<int32_t>(rng.next());
}

// Half of the records keep the filler they were created with. Describe marks a record with "~"
// when a filler byte is not zero.
void Fill(Rng& rng, RecordPlan& r) {
    if (rng.percent(50))
        for (uint8_t& b : r.filler) b = static_cast<uint8_t>(rng.below(256));
}

RecordPlan IntegerRecord(Rng& rng, int32_t value) {
    RecordPlan r;
    Fill(rng, r);
    r.value.letter = 'I';
    r.value.integer = value;
    return r;
}

// A record of any type letter, odd ones too, its words drawn at random: what a host may pass
// where another type is asked for.
RecordPlan WildRecord(Rng& rng) {
    static const char letters[] = {'I', 'N', 'L', 'Y', 'D', 'T', 'C', 'V', 'H', 'G', '\0', 'i', '\x99'};
    RecordPlan r;
    Fill(rng, r);
    r.value.letter = rng.pick(letters);
    r.value.integer = PickInteger(rng);
    r.value.real = rng.percent(50) ? 1.5 : static_cast<double>(PickInteger(rng)) / 4;
    r.value.length = rng.percent(50) ? rng.below(3) : static_cast<uint32_t>(rng.next());
    r.value.currency = static_cast<int64_t>(rng.next());
    // For the letters that carry text, the random length drawn above is replaced by the text's own
    // size; for the others the random length stays.
    if (r.value.letter == 'C' || r.value.letter == 'V' || r.value.letter == 'H') {
        r.value.text = MakeText(rng, PickLength(rng) % 600);
        r.value.length = static_cast<uint32_t>(r.value.text.size());
    }
    return r;
}

ValuePlan TextValue(Rng& rng, std::string text) {
    ValuePlan v;
    v.letter = rng.percent(90) ? 'C' : 'V';
    // The size must be read before the text is moved away in the next line, since a moved-from
    // string has no size to rely on.
    v.length = static_cast<uint32_t>(text.size());
    v.text = std::move(text);
    return v;
}

ValuePlan OtherValue(Rng& rng) {
    static const char letters[] = {'I', 'N', 'L', 'Y', 'D'};
    ValuePlan v;
    v.letter = rng.pick(letters);
    v.integer = PickInteger(rng);
    v.real = 2.25;
    v.length = rng.below(3);
    // The shift drops the low 8 bits, which leaves a value below 2 to the 56th, so the currency
    // amount is never negative here.
    v.currency = static_cast<int64_t>(rng.next() >> 8);
    return v;
}

// Makes the records of one call. Variables and fields go into the shared host plan under ids that
// the records carry, so a record and its contents must be made together. One Maker serves a whole
// call: its counters keep the ids apart, and the last text it remembers sets the range of a later
// position.
class Maker {
public:
    Maker(Rng& rng, CallPlan& plan) : rng_(rng), plan_(plan) {}

    // A text given in one of the forms a host passes it: a value, a variable, a field.
    RecordPlan Text(std::string text) {
        RecordPlan r;
        Fill(rng_, r);
        const uint32_t form = rng_.below(100);
        // Out of 100 texts, 55 are plain values, 20 variables, 17 fields, 3 values of letter H and
        // 5 wild records. One variable in ten holds a number or another non-text value instead,
        // and then the text asked for is dropped.
        if (form < 55) {
            r.value = TextValue(rng_, std::move(text));
            if (rng_.percent(20)) r.blockExtra = 1 + rng_.below(20);
            // Tests the text in the record, as the parameter has been moved from. Only an empty
            // text may come without a block.
            if (r.value.text.empty() && rng_.percent(50)) r.noBlock = true;
        } else if (form < 75) {
            r = Variable(rng_.percent(90) ? TextValue(rng_, std::move(text)) : OtherValue(rng_));
        } else if (form < 92) {
            r = Field(std::move(text));
        } else if (form < 95) {
            r.value = TextValue(rng_, std::move(text));
            r.value.letter = 'H';
        } else {
            r = WildRecord(rng_);
        }
        return r;
    }

    // Enters the value in the host under a fresh id. The id counter moves on even when 777
    // replaces the id, and it starts at 1 for each call, so with a few arguments a call it never
    // reaches 777 itself.
    RecordPlan Variable(ValuePlan value) {
        RecordPlan r;
        Fill(rng_, r);
        r.kind = RecordPlan::VariableRef;
        r.where = static_cast<int16_t>(rng_.percent(80) ? 0 : -rng_.between(1, 32768));
        r.id = nextVariable_++;
        if (rng_.percent(4)) r.id = 777;  // names no variable
        else plan_.host.variables[r.id] = std::move(value);
        return r;
    }

    RecordPlan Field(std::string contents) {
        RecordPlan r;
        Fill(rng_, r);
        r.kind = RecordPlan::FieldRef;
        r.where = static_cast<int16_t>(rng_.percent(90) ? rng_.between(1, 3) : rng_.pick({4, 32767}));
        // Ids count from 0 in four counters, chosen by the area modulo 4. Areas 1 to 3 have their
        // own, 4 uses counter 0, and 32767 shares counter 3 with area 3. Sharing only leaves gaps,
        // as the area is part of the key as well.
        r.id = nextField_[r.where % 4]++;
        FieldPlan f;
        f.contents = std::move(contents);
        const uint32_t shape = rng_.below(100);
        // Taken before the shape changes it: 88 fields in 100 or more report their true length.
        // The others report 0, -1, three bytes too many, or one too few when there is a byte to
        // take away.
        f.lengthAnswer = static_cast<int32_t>(f.contents.size());
        if (shape < 4) f.lengthAnswer = 0;
        else if (shape < 7) f.lengthAnswer = -1;
        else if (shape < 10) f.lengthAnswer += 3;
        else if (shape < 12 && f.lengthAnswer > 0) f.lengthAnswer -= 1;
        // A negative offset stands for a refusal and is kept by MakeChannels, which overwrites
        // only offsets of 0 and above.
        if (rng_.percent(4)) f.offsetAnswer = -rng_.pick({1, 1003, 182});
        plan_.host.fields[{r.where, r.id}] = std::move(f);
        return r;
    }

    // The target mostly holds a value that is not text, so that a store has to replace one type
    // with another. One reference in twenty is a wild record, which may be no reference at all.
    RecordPlan Reference() {
        const uint32_t r = rng_.below(100);
        if (r < 85)
            return Variable(rng_.percent(70) ? OtherValue(rng_) : TextValue(rng_, MakeText(rng_, rng_.below(20))));
        if (r < 95) return Field(MakeText(rng_, rng_.below(20)));
        return WildRecord(rng_);
    }

    // Makes the record for one role letter of the Roles table. Only 't' uses `previousText`; 'P'
    // uses the text remembered by 'T', 'S' or 'Y'. A letter without a case of its own, such as
    // 'A', gets a wild record.
    RecordPlan Role(char role, const std::string& previousText) {
        switch (role) {
        // Text receives a copy, so the remembered text stays whole for a 'P' further on in the
        // row.
        case 'T': last_ = MakeText(rng_, PickLength(rng_)); return Text(last_);
        case 't': return Text(Embed(rng_, previousText, PickLength(rng_)));
        case 'S': last_ = MakeWord(rng_); return Text(last_);
        case 'Y': {
            static const std::string names[] = {"Caption"s, ".Caption"s, "<Caption>"s, "back color"s, "Back-Color "s,
                                                "  x"s,     "-"s,        "<a"s,        "."s,          " "s};
            last_ = rng_.percent(70) ? rng_.pick(names) : MakeWord(rng_);
            return Text(last_);
        }
        case 'D': {
            std::string set = MakeText(rng_, 1 + rng_.below(rng_.percent(20) ? 40 : 6));
            // Every second letter and two high bytes, so the set forms no single range of codes.
            // Clearing comes after this, so an empty set wins over it.
            if (rng_.percent(20)) set = "acegikmoq"s + "\x84\x94"s;
            if (rng_.percent(10)) set.clear();
            return rng_.percent(85) ? Text(set) : IntegerRecord(rng_, 7);
        }
        case 'K': {
            RecordPlan r;
            Fill(rng_, r);
            r.value = TextValue(rng_, MakeText(rng_, rng_.below(41)));
            r.value.letter = 'C';
            if (rng_.percent(20)) r.blockExtra = 1 + rng_.below(8);
            return r;
        }
        case 'O': return rng_.percent(80) ? IntegerRecord(rng_, PickInteger(rng_)) : WildRecord(rng_);
        case 'P': {
            // For a text of 5 bytes the position runs from about -3 to 8, covering both ends and a
            // little beyond them. If a wild record took the text's place, nothing is remembered
            // and the range is that of an empty text.
            const int32_t n = static_cast<int32_t>(std::min<size_t>(last_.size(), 100000));
            return IntegerRecord(rng_, rng_.percent(80) ? rng_.between(-3, n + 3) : PickInteger(rng_));
        }
        case 'Q':
            // -2 and 32768 lie just outside what ValidOccurrence accepts, -1 to 32767. -1 stands
            // twice to come up more often.
            return rng_.percent(85) ? IntegerRecord(rng_, rng_.pick({-2, -1, -1, 0, 1, 2, 3, 32767, 32768}))
                                    : WildRecord(rng_);
        case 'k':
            // Codes on both sides of the ASCII digit and letter ranges, such as 47 and 48 or 90
            // and 91, with '_' (95) and values around the limit of one byte.
            return rng_.percent(90) ? IntegerRecord(rng_, rng_.pick({-1, 0,  1,  2,  32, 47,  48,  57,  58,  64,  65,
                                                                     90, 91, 95, 96, 97, 122, 123, 127, 255, 256, 300}))
                                    : WildRecord(rng_);
        case 'w': return rng_.percent(85) ? IntegerRecord(rng_, WindowNumber()) : WildRecord(rng_);
        case 'W': {
            const uint32_t r = rng_.below(100);
            if (r < 45) return IntegerRecord(rng_, WindowNumber());
            if (r < 85) {
                RecordPlan t;
                Fill(rng_, t);
                t.value = TextValue(rng_, WindowTitle());
                if (rng_.percent(20)) t.blockExtra = 1 + rng_.below(8);
                return t;
            }
            return WildRecord(rng_);
        }
        case 'c': return rng_.percent(90) ? IntegerRecord(rng_, rng_.between(-5, 3)) : WildRecord(rng_);
        case 'n':
            return rng_.percent(90) ? IntegerRecord(rng_, rng_.pick({-10, -9, -1, 0, 0, 0, 1, 2, 1000, 1001}))
                                    : WildRecord(rng_);
        case 'e': {
            RecordPlan r;
            Fill(rng_, r);
            r.value.letter = rng_.percent(85) ? 'N' : 'I';
            r.value.real = rng_.pick({0.0, 1.5, 1.499995, 1.50001, 2.0, -1.0, 7.0});
            r.value.length = 2;
            r.value.integer = PickInteger(rng_);
            return r;
        }
        case 'f':
        case 'F': return Name(FileName());
        case 'p': return Name(rng_.pick({"PDF"s, "RawFile"s, ""s, "nobody"s, std::string(300, 'p')}));
        case 'm': {
            static const std::string names[] = {"X"s, "NAME"s, "CUSTOMER.CITY"s, "m.total"s, ""s, "nosuch"s, "x y"s};
            return Name(rng_.pick(names));
        }
        case 'a':
            // -2 and 32768 lie one step outside the areas that VARORFIELD accepts, -1 to 32767.
            return rng_.percent(85) ? IntegerRecord(rng_, rng_.pick({-2, -1, 0, 0, 1, 2, 5, 32767, 32768}))
                                    : WildRecord(rng_);
        case 'R': return Reference();
        // One in ten is a field and one in ten goes through Text, which often gives a plain value
        // where the command asks for a reference.
        case 'V': {
            const uint32_t r = rng_.below(100);
            if (r < 80)
                return Variable(rng_.percent(90) ? TextValue(rng_, MakeText(rng_, PickLength(rng_) % 5000))
                                                 : OtherValue(rng_));
            if (r < 90) return Field(MakeText(rng_, rng_.below(30)));
            return Text(MakeText(rng_, rng_.below(30)));
        }
        default: return WildRecord(rng_);
        }
    }

private:
    int32_t WindowNumber() {
        if (!plan_.host.windows.empty() && rng_.percent(55))
            return static_cast<int32_t>(rng_.pick(plan_.host.windows).number);
        // 4 and 99 are numbers that MakeWindows never gives out; 0 and the negative ones let the
        // commands fall back as they do for no window.
        return rng_.pick({0, 0, -1, -7, 1, 4, 99, INT32_MIN});
    }
    std::string WindowTitle() {
        if (!plan_.host.windows.empty() && rng_.percent(60)) {
            std::string title = rng_.pick(plan_.host.windows).title;
            return rng_.percent(15) ? FlipCase(rng_, title) : title;
        }
        return rng_.pick({""s, "Command"s, "Nowhere"s, "Report"s, std::string(300, 't')});
    }
    std::string FileName() {
        // Mixes the files that ScratchFiles lists with a directory, missing paths, an empty name,
        // an overlong one and other spellings: "./a.txt" and "sub/../b.txt" lead to a.txt and
        // b.txt.
        static const std::string names[] = {
            "a.txt"s,       "b.txt"s,   "empty.txt"s, "ro.txt"s,       "sub/c.txt"s,
            "missing.txt"s, "sub"s,     ""s,          "nodir/x.txt"s,  "A.TXT"s,
            "bitmap.bmp"s,  "out.bmp"s, "./a.txt"s,   "sub/../b.txt"s, std::string(300, 'n')};
        return rng_.pick(names);
    }
    RecordPlan Name(std::string name) {
        RecordPlan r;
        Fill(rng_, r);
        r.value = TextValue(rng_, std::move(name));
        if (rng_.percent(8)) r.value.letter = 'V';
        if (rng_.percent(25)) r.blockExtra = 1 + rng_.below(8);  // taken at its length, not the block's
        if (r.value.text.empty() && rng_.percent(40)) r.noBlock = true;
        return r;
    }

    Rng& rng_;
    CallPlan& plan_;
    std::string last_;
    uint32_t nextVariable_ = 1;
    uint32_t nextField_[4] = {};
};

void MakeWindows(Rng& rng, HostPlan& host) {
    static const uint32_t numbers[] = {1, 2, 3, 5, 7, 42, 100, 65536};
    static const std::string titles[] = {"Command"s, "Debug"s,  "Trace"s, "Main"s,
                                         "Report"s,  "report"s, ""s,      std::string(300, 'T')};
    const uint32_t n = rng.below(6);
    for (uint32_t i = 0; i < n; ++i) {
        WindowPlan w;
        // Two rounds can arrive at the same number: round 0 with a draw of 2 and round 1 with a
        // draw of 1 both give 3. The second is skipped, so window numbers stay unique and the host
        // may have fewer than `n` windows.
        w.number = numbers[(i + rng.below(3)) % 8];
        bool taken = false;
        for (const WindowPlan& other : host.windows) taken = taken || other.number == w.number;
        if (taken) continue;
        w.title = rng.percent(85) ? rng.pick(titles) : MakeText(rng, rng.below(30));
        for (int32_t& e : w.edges) e = rng.between(-50, 2000);
        w.systemHandle = rng.percent(80) ? 0x1000 + w.number : 0;
        w.cursor[0] = rng.between(0, 200);
        w.cursor[1] = rng.between(0, 80);
        host.windows.push_back(std::move(w));
    }
    // One draw decides between three cases. With windows present, below 70 picks one of them, 70
    // to 89 gives 0 for no current window, and 90 up gives 9999, which no window bears. Without
    // windows, everything below 90 gives 0.
    const uint32_t r = rng.below(100);
    if (!host.windows.empty() && r < 70) host.currentWindow = rng.pick(host.windows).number;
    else host.currentWindow = r < 90 ? 0 : 9999;
    host.mainWindow = !host.windows.empty() && rng.percent(85) ? host.windows.front().number : 0;
    host.mouse[0] = rng.between(-10, 1000);
    host.mouse[1] = rng.between(-10, 800);
}

// Leaves out some names and gives others -1, two ways for a name to be unknown. Only names with a
// real index use up a number, so the loop below covers exactly the indices given out. The answer
// 0x10000 is nonzero but has its low 16 bits clear.
void MakeNames(Rng& rng, HostPlan& host) {
    static const std::string names[] = {"X"s, "NAME"s, "CUSTOMER.CITY"s, "m.total"s, "x y"s};
    int32_t index = 0;
    for (const std::string& name : names)
        if (rng.percent(60)) host.names[name] = rng.percent(90) ? index++ : -1;
    for (int32_t i = 0; i < index; ++i)
        for (int32_t area : {-1, 0, 1, 2, 5, 32767})
            if (rng.percent(40)) host.resolves[{i, area}] = rng.percent(80) ? 1 : 0x10000;
}

Refusal MakeRefusal(Rng& rng, uint32_t percent, std::initializer_list<int32_t> answers) {
    Refusal r;
    if (rng.percent(percent)) {
        r.at = 1 + rng.below(3);
        // An initializer_list has no index operator, hence the step through begin(). An answer
        // listed twice is twice as likely.
        r.answer = answers.begin()[rng.below(static_cast<uint32_t>(answers.size()))];
    }
    return r;
}

// Every area's byte stream: the fields' contents one after the other, a few bytes apart.
void MakeChannels(Rng& rng, HostPlan& host) {
    // A gap of 3 before the contents "abc" gives the stream "###abc" and the offset 3. A field
    // that refuses its offset still has its bytes in the stream. Where a field reports a length
    // greater than its contents, a read can run on into the next gap or field.
    for (auto& [key, field] : host.fields) {
        std::string& stream = host.channels[key.first];
        stream.append(rng.below(5), '#');
        if (field.offsetAnswer >= 0) field.offsetAnswer = static_cast<int32_t>(stream.size());
        stream += field.contents;
    }
}

void MakeRequests(Rng& rng, CallPlan& plan) {
    static const uint32_t sizes[] = {0, 1, 17, 4096, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
    static const int32_t unknown[] = {3, 5, 7, 12, 15, 19, -1, 1000};
    const uint32_t n = 1 + rng.below(8);
    for (uint32_t i = 0; i < n; ++i) {
        RequestPlan q;
        const uint32_t r = rng.below(100);
        // The first request has none before it to refer to. Later ones refer to an earlier request
        // by its position, whatever kind that one was, so a handle may also come from a request
        // that gives no block.
        const bool haveBlock = i > 0 && rng.percent(70);
        if (r < 25) {
            q.request = 2;
            q.param0 = rng.percent(80) ? rng.below(100) : rng.pick(sizes);
            q.param1 = rng.pick({16u, 1u, 0xFFFFu, 0x12345u});
        } else if (r < 55) {
            q.request = r < 40 ? 4 : 6;
            if (haveBlock) q.handleRef = static_cast<int>(rng.below(i));
            else q.param0 = rng.pick({0u, 1u, 2u, 63u, 64u, 65535u});
        } else if (r < 65) {
            q.request = 16;
            q.param0 = rng.percent(20) ? 0 : static_cast<uint32_t>(rng.next());
        } else if (r < 75) {
            q.request = rng.percent(50) ? 17 : 18;
            q.param0 = rng.pick({0u, 1u, 2u, 3u, 15u, 16u, 17u, 40000u});
        } else if (r < 80) {
            q.request = 14;
        } else if (r < 88) {
            q.request = rng.percent(50) ? 10 : 11;
            q.param0 = static_cast<uint32_t>(rng.next());
            q.param1 = static_cast<uint32_t>(rng.next());
        } else {
            q.request = rng.pick(unknown);
            q.param0 = static_cast<uint32_t>(rng.next());
            q.param1 = static_cast<uint32_t>(rng.next());
        }
        plan.requests.push_back(q);
    }
}

std::string Hex(uint64_t v, int digits) {
    // Sixteen digits, the most a 64-bit value needs, and the final NUL fit. `digits` is the least
    // width, filled with zeros; a longer value is not cut.
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%0*llx", digits, static_cast<unsigned long long>(v));
    return buffer;
}

std::string DescribeValue(const ValuePlan& v) {
    switch (v.letter) {
    case 'C':
    case 'V':
    case 'H': return std::string(1, v.letter) + Summary(v.text);
    case 'I': return "I" + std::to_string(v.integer);
    case 'N': {
        char buffer[40];
        // Seventeen significant digits are enough to tell any two doubles apart. The longest
        // result, with sign, exponent and a ten-digit length, stays within the buffer.
        std::snprintf(buffer, sizeof buffer, "N%.17g/%u", v.real, v.length);
        return buffer;
    }
    case 'L': return "L" + std::to_string(v.length);
    case 'Y': return "Y" + std::to_string(v.currency);
    default: return "'\\x" + Hex(static_cast<uint8_t>(v.letter), 2) + "' i" + std::to_string(v.integer);
    }
}

}  // namespace

// Lets one call be made again without making those before it. The index is scaled by the same
// constant that next() adds at each step, so the result goes through next() once more; used
// directly as states, neighbouring indices could give nearly the same sequence, shifted by a step.
Rng Rng::ForCall(uint64_t seed, uint64_t index) {
    Rng mix(seed ^ 0x5DEECE66Dull);
    const uint64_t a = mix.next();
    Rng second(a ^ (index * 0x9E3779B97F4A7C15ull));
    return Rng(second.next());
}

// One step of SplitMix64: the state advances by an odd constant, so it passes through all 64-bit
// values before it repeats, and the shifts and multiplications scatter the result.
uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The order of the draws is part of the result: a draw added, removed or moved changes what comes
// after it, and an old seed and index then stand for another call.
CallPlan MakeCall(uint64_t seed, uint64_t index) {
    Rng rng = Rng::ForCall(seed, index);
    CallPlan plan;
    plan.seed = seed;
    plan.index = index;
    MakeWindows(rng, plan.host);
    MakeNames(rng, plan.host);
    plan.host.load = MakeRefusal(rng, 10, {-1, -5, -12, -182, -1001, -30000});
    plan.host.store = MakeRefusal(rng, 10, {-1, -5, -1004, -30000});
    plan.host.fieldOffset = MakeRefusal(rng, 8, {-1, -1003, -182});
    plan.host.read = MakeRefusal(rng, 8, {1, 1, 1000000, -1});
    if (rng.percent(10)) plan.host.freeSlots = static_cast<int32_t>(rng.below(4));

    // One call in twenty is a list of requests. It leaves before a row is chosen, and Describe
    // recognises it by a row below 0.
    if (rng.percent(5)) {
        MakeRequests(rng, plan);
        return plan;
    }
    plan.row = static_cast<int>(rng.below(RowCount));
    const RowInfo& row = Rows[plan.row];
    const char* roles = Roles[plan.row];
    // These are positions in Rows: TAVRIN, PRINTFILE, and ADDFILEA2B to SETFILE_RW. Reordering the
    // table means changing them here and in Roles, which is read by the same index.
    plan.files = plan.row == 0 || plan.row == 18 || (plan.row >= 37 && plan.row <= 39);
    // Half of the calls state the full number of arguments, the others 0 up to that number.
    // Records are made for the whole row either way, so those beyond the count are filled too.
    plan.count = rng.percent(50) ? row.argCount : static_cast<int16_t>(rng.below(row.argCount + 1));

    Maker maker(rng, plan);
    std::string previous;
    for (int k = 0; k < row.argCount; ++k) {
        RecordPlan r = rng.percent(10) ? WildRecord(rng) : maker.Role(roles[k], previous);
        // ATCW's occurrence -1 has a search of its own with option 4: ask for it often.
        if (roles[k] == 'O' && k == 3 && plan.records[2].value.letter == 'I' && plan.records[2].value.integer == -1 &&
            rng.percent(50))
            r = IntegerRecord(rng, rng.pick({4, 4, 260, 5, 6, 12}));
        // Follows a reference to the text behind it, so that a haystack can hold the word however
        // it was passed. The count comes first because indexing the map would create the missing
        // variable 777. This must happen before the record is moved into the plan.
        previous = r.kind == RecordPlan::Value ? r.value.text
                   : r.kind == RecordPlan::VariableRef && plan.host.variables.count(r.id)
                       ? plan.host.variables[r.id].text
                   : r.kind == RecordPlan::FieldRef ? plan.host.fields[{r.where, r.id}].contents
                                                    : std::string();
        plan.records.push_back(std::move(r));
    }
    // Has to wait for the last record, since each one may add a field to the host.
    MakeChannels(rng, plan.host);
    if (plan.files) plan.scratchSeedText = MakeText(rng, rng.percent(30) ? 512 + rng.below(3) : rng.below(5000));
    return plan;
}

// b.txt holds the first third of the seed text and a closing 0x1A byte: 512 bytes of text give a
// file of 171. ro.txt can be read but not written, by its mode.
std::vector<ScratchFile> ScratchFiles(const CallPlan& plan) {
    const std::string& t = plan.scratchSeedText;
    return {
        {"a.txt", t, 0644},
        {"b.txt", t.substr(0, t.size() / 3) + "\x1a", 0644},
        {"empty.txt", "", 0644},
        {"ro.txt", "read only\r\n", 0444},
        {"sub/c.txt", std::string(2050, 'c'), 0644},
    };
}

// Gives the size, the first 8 hex digits of a 64-bit FNV-1a hash, and the text; an empty text
// becomes [0:cbf29ce4 ""]. Above 40 bytes only the first 24 and last 12 are shown, but the hash
// covers the whole, so a difference in the middle still shows.
std::string Summary(const std::string& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    // The bytes must be unsigned: a negative char would be sign-extended and flip the upper bits
    // of the hash.
    for (unsigned char c : bytes) hash = (hash ^ c) * 0x100000001B3ull;
    auto quoted = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            // Backslash and quote are escaped along with the unprintable bytes, so the closing
            // quote and the escapes stay unambiguous and the line is never broken.
            if (c >= 32 && c < 127 && c != '\\' && c != '"') out += static_cast<char>(c);
            else out += "\\x" + Hex(c, 2);
        }
        return out;
    };
    std::string out = "[";
    out.append(std::to_string(bytes.size())).append(":").append(Hex(hash, 16), 0, 8).append(" \"");
    if (bytes.size() <= 40) out.append(quoted(bytes));
    else out.append(quoted(bytes.substr(0, 24))).append("...").append(quoted(bytes.substr(bytes.size() - 12)));
    return out.append("\"]");
}

std::string Describe(const CallPlan& plan) {
    if (plan.row < 0) {
        std::string line = "requests";
        for (const RequestPlan& q : plan.requests) {
            line.append(" ").append(std::to_string(q.request)).append("(");
            // "#2" means the handle that came from request 2, counted from 0; a bare number is the
            // parameter itself, shown as signed.
            if (q.handleRef >= 0) line.append("#").append(std::to_string(q.handleRef));
            else line.append(std::to_string(static_cast<int32_t>(q.param0)));
            line.append(",").append(std::to_string(static_cast<int32_t>(q.param1))).append(")");
        }
        return line;
    }
    std::string line = std::string(Rows[plan.row].name) + " count=" + std::to_string(plan.count);
    for (const RecordPlan& r : plan.records) {
        line += " |";
        switch (r.kind) {
        case RecordPlan::Value:
            line += DescribeValue(r.value);
            if (r.blockExtra) line += "+" + std::to_string(r.blockExtra);
            if (r.noBlock) line += " nb";
            break;
        case RecordPlan::VariableRef: {
            line += "@var" + std::to_string(r.id) + "(" + std::to_string(r.where) + ")=";
            // Looks the variable up without adding it, as the plan is const; the id 777 comes out
            // as "none".
            auto v = plan.host.variables.find(r.id);
            line += v == plan.host.variables.end() ? "none" : DescribeValue(v->second);
            break;
        }
        case RecordPlan::FieldRef: {
            line += "@field" + std::to_string(r.where) + "." + std::to_string(r.id) + "=";
            auto f = plan.host.fields.find({r.where, r.id});
            if (f != plan.host.fields.end())
                line += Summary(f->second.contents) + " off " + std::to_string(f->second.offsetAnswer) + " len " +
                        std::to_string(f->second.lengthAnswer);
            break;
        }
        }
        bool filled = false;
        for (uint8_t b : r.filler) filled = filled || b != 0;
        if (filled) line += " ~";
    }
    return line;
}

}  // namespace release
