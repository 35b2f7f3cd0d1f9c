/*
 * Prices, prints and collects counts of global memory calls, one row per case, size and form. For
 * the table, each row's arguments are built again from its case and priced from a few constant
 * minimums, and the printed excess is the counted calls less that price. Under Wine the counts
 * come from a relay trace: the program's own output is read first, since it gives the address
 * ranges and row indexes, then marks in the trace pick the row and phase that each following call
 * is added to. The caller supplies the rows beforehand, because they are matched by label and
 * never created here.
 */
#include "memory_calls.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

namespace tavbench {

namespace {

// A string already as wide as the column comes back whole, never cut, so a long name pushes the
// rest of its line right. The test also keeps the unsigned subtraction from wrapping.
std::string Pad(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
std::string PadLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Only exact multiples get the larger unit, so no size is rounded: 2048 gives "2 KiB", 1536 stays
// "1536 B".
std::string SizeName(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " B";
}

// "L2 U2 A1 F1  =6", or "-", in width + 4 characters.
std::string Calls(const MemoryCalls& calls, size_t width) {
    if (calls.total() == 0) return Pad("-", width + 4);
    std::string total(1, '=');
    total += std::to_string(calls.total());
    // Six calls end in "  =6". A total of 1000 or more needs five characters and shifts the
    // columns after it.
    return Pad(calls.letters(), width) + PadLeft(total, 4);
}

// What each thing a command must do costs the system, at the least. A block's address comes
// only from a lock (the blocks are movable), and the host's check wants every lock undone
// before the command ends; a block is read or written under one lock however much of it is
// touched.
MemoryCalls Of(uint32_t lock, uint32_t unlock, uint32_t alloc, uint32_t free, uint32_t realloc = 0) {
    // size and other keep their zeros, so each GlobalSize call a command makes shows up as one
    // over the fewest.
    MemoryCalls c;
    c.lock = lock;
    c.unlock = unlock;
    c.alloc = alloc;
    c.free = free;
    c.realloc = realloc;
    return c;
}
// A character value's block is the host's: locked, read where it lies, unlocked.
const MemoryCalls ReadInPlace = Of(1, 1, 0, 0);
// A variable reaches the command as a copy in a new block (the host's calls make it), which
// is then the command's: locked, read, unlocked, freed.
const MemoryCalls ReadCopy = Of(1, 1, 0, 1);
// ADDS2TOS1's target: its copy grown, written under a lock, stored (the host copies it
// out), freed.
const MemoryCalls GrowCopy = Of(1, 1, 0, 1, 1);
// A text result of type C: a new block allocated, written under a lock, handed over (the
// host copies it during the result service), unlocked, freed.
const MemoryCalls ResultC = Of(1, 1, 1, 1);
// Of type H the block passes to the host, which frees it through request 4.
const MemoryCalls ResultH = Of(1, 1, 1, 0);

std::string Counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string RowName(const Row& row) { return row.c != nullptr ? row.c->name : BaselineName(row.baseline); }
std::string RowForm(const Row& row) { return row.c != nullptr ? FormName(row.form) : "baseline"; }

}  // namespace

// Adds field by field, so a new counter must be added here as well as in total() and letters(), or
// sums and printed totals drift apart.
MemoryCalls& MemoryCalls::operator+=(const MemoryCalls& more) {
    lock += more.lock;
    unlock += more.unlock;
    alloc += more.alloc;
    free += more.free;
    realloc += more.realloc;
    size += more.size;
    other += more.other;
    return *this;
}

std::string MemoryCalls::letters() const {
    std::string s;
    auto add = [&s](char letter, uint32_t n) {
        if (n == 0) return;
        if (!s.empty()) s += ' ';
        // std::to_string gives a string, so the letter is joined to it as text and not added as a
        // number.
        s += letter + std::to_string(n);
    };
    add('L', lock);
    add('U', unlock);
    add('A', alloc);
    add('F', free);
    add('R', realloc);
    add('S', size);
    add('O', other);
    return s.empty() ? "-" : s;
}

// Returns a reference so that the trace reader can count straight into the row. Outside and Host
// share one set of counts, the host's own.
MemoryCalls& CountedRow::of(Phase phase) {
    switch (phase) {
    case Phase::Command: return command;
    case Phase::Served: return served;
    case Phase::Outside:
    case Phase::Host: break;
    }
    return host;
}

std::vector<Row> MemoryRows() {
    std::vector<Row> rows;
    for (const Row& row : Rows())
        if (row.c != nullptr || row.baseline == Baseline::FreshBlock) rows.push_back(row);
    return rows;
}

// Needs resultType and resultLength filled in first, since they decide the price of the result.
// One non-empty value (L1 U1) with a non-empty C result (L1 U1 A1 F1) comes to L2 U2 A1 F1, six
// calls. A baseline has no case and gets an empty answer.
Fewest FewestFor(const CountedRow& counted) {
    Fewest fewest;
    const Row& row = counted.row;
    if (row.c == nullptr) return fewest;
    const Case& c = *row.c;
    const std::string text = c.text(row.bytes);
    // Only the kind of the argument matters for a variable: the loop below never looks up "text",
    // so no such variable has to exist here.
    const tavhost::Argument textArg = row.form == Form::Value ? tavhost::Argument{tavhost::Value::Text(text)}
                                                              : tavhost::Argument{tavhost::VariableArg{"text"}};
    const Arguments args = c.args(textArg, text);

    int inPlace = 0, copies = 0;
    bool grown = false;
    for (size_t k = 0; k < args.size(); ++k) {
        // An argument that is neither a value nor a variable adds nothing to the price.
        if (const auto* value = std::get_if<tavhost::Value>(&args[k])) {
            // An empty text or a value of another type has no bytes to read.
            if (value->isText() && !value->text.empty()) {
                fewest.calls += ReadInPlace;
                ++inPlace;
            }
        } else if (std::holds_alternative<tavhost::VariableArg>(args[k])) {
            // Only the first argument is the target. A variable passed later to the same command
            // is priced as an ordinary copy.
            if (std::strcmp(c.command, "ADDS2TOS1") == 0 && k == 0) {
                fewest.calls += GrowCopy;
                grown = true;
            } else {
                fewest.calls += ReadCopy;
                ++copies;
            }
        }
    }
    std::vector<std::string> parts;
    if (inPlace > 0) parts.push_back(Counted(inPlace, "value read in place", "values read in place"));
    if (copies > 0) parts.push_back(Counted(copies, "loaded copy read and freed", "loaded copies read and freed"));
    if (grown) parts.push_back("the target's copy grown, written, freed");

    // Type V is priced like C below. Any other type, or 0 for no answer, adds neither calls nor a
    // remark for the result.
    const bool textResult = counted.resultType == 'C' || counted.resultType == 'V' || counted.resultType == 'H';
    if (textResult && counted.resultLength > 0) {
        if (counted.resultType == 'H') {
            fewest.calls += ResultH;
            parts.push_back("an H result block (the host frees it)");
        } else {
            fewest.calls += ResultC;
            parts.push_back("a C result block");
        }
    } else if (textResult) {
        // An empty text result costs no calls but is still named, so the reader sees why the price
        // has no block for it.
        parts.push_back("no result block (empty)");
    }
    // Reached when no argument was priced and the result is not text, so that the last column is
    // not blank.
    if (parts.empty()) parts.push_back("no text");
    for (size_t i = 0; i < parts.size(); ++i) fewest.why += (i == 0 ? "" : "; ") + parts[i];
    return fewest;
}

// Groups the counted rows by case and form, then prints one line for a group whose sizes all agree
// and one line per size otherwise.
void PrintMemoryTable(std::ostream& out, const std::string& title, const std::vector<CountedRow>& rows) {
    // Counts is the width of the letters alone. Calls adds four for the total, which is why the
    // headings use Counts + 4; header and rows must change together.
    constexpr size_t Name = 38, Form = 10, Size = 8, Counts = 14, Gap = 2;
    const std::string gap(Gap, ' ');
    out << '\n'
        << title
        << ":\nsystem memory calls of one call (L GlobalLock, U GlobalUnlock, A GlobalAlloc, F GlobalFree, R GlobalReAlloc,\n"
        << "S GlobalSize, O other): the command's own beside the fewest the interface allows it, and apart from them the\n"
        << "library's calls on the host's requests 2, 4 and 6 (made while the host serves a result, a load or a store) and\n"
        << "the host's own calls.\n\n"
        << Pad("case", Name) << Pad("form", Form) << Pad("size", Size) << Pad("the command's", Counts + 4) << gap
        << Pad("fewest", Counts + 4) << gap << PadLeft("over", 4) << gap << Pad("host's requests", Counts + 4) << gap
        << Pad("host's own", 10) << gap << "the fewest: what the command must do\n";

    // The sizes of one case and form, together when they agree.
    std::vector<std::vector<const CountedRow*>> groups;
    // Serves for lookup only. The lines come out in the order of groups, that is, as each case and
    // form first appears in rows, not in the map's pointer order.
    std::map<std::pair<const Case*, int>, size_t> index;
    for (const CountedRow& r : rows) {
        if (!r.counted) continue;
        // Baselines all have a null case, so the fixed -1 puts them in one group whatever their
        // form holds.
        const auto key = std::make_pair(r.row.c, r.row.c != nullptr ? static_cast<int>(r.row.form) : -1);
        // groups.size() is the index the next group will get, so a new key must be followed at
        // once by a new group. The row pushed right after it means no group is ever empty, which
        // front() below relies on.
        auto [it, fresh] = index.try_emplace(key, groups.size());
        if (fresh) groups.emplace_back();
        groups[it->second].push_back(&r);
    }
    for (const auto& group : groups) {
        const CountedRow& first = *group.front();
        const Fewest firstFewest = FewestFor(first);
        // The owners' counts and the fewest must all match the first row's. One difference at one
        // size prints every size of the group.
        bool same = true;
        for (const CountedRow* r : group)
            same &= r->command == first.command && r->served == first.served && r->host == first.host &&
                    FewestFor(*r).calls == firstFewest.calls;
        for (const CountedRow* r : group) {
            const Fewest fewest = FewestFor(*r);
            const bool baseline = r->row.c == nullptr;
            // The totals are unsigned, so they are cast before subtracting: 5 counted against 6
            // gives -1 and not a huge number.
            const int over = static_cast<int>(r->command.total()) - static_cast<int>(fewest.calls.total());
            out << Pad(RowName(r->row), Name) << Pad(RowForm(r->row), Form)
                << Pad(same && group.size() > 1 ? "all" : SizeName(r->row.bytes), Size) << Calls(r->command, Counts)
                << gap << (baseline ? Pad("", Counts + 4) : Calls(fewest.calls, Counts)) << gap
                << PadLeft(baseline ? "" : std::to_string(over), 4) << gap << Calls(r->served, Counts) << gap
                << Pad(r->host.total() == 0 ? "-" : r->host.letters(), 10) << gap
                << (baseline ? "requests 2, 6 and 4 of the host's own" : fewest.why) << '\n';
            // The first row has spoken for the whole group.
            if (same) break;
        }
    }
}

// Writes zeros too, so each line has seven numbers in a fixed order: L2 U2 A1 F1 becomes "2 2 1 1
// 0 0 0". Scripts depend on that order, and uncounted rows are left out.
void PrintMemoryRaw(std::ostream& out, const std::vector<CountedRow>& rows) {
    auto counts = [](const MemoryCalls& c) {
        std::ostringstream s;
        s << c.lock << ' ' << c.unlock << ' ' << c.alloc << ' ' << c.free << ' ' << c.realloc << ' ' << c.size << ' '
          << c.other;
        return s.str();
    };
    for (const CountedRow& r : rows) {
        if (!r.counted) continue;
        const std::string label = r.row.label();
        out << label << "\tcommand\t" << counts(r.command) << '\n'
            << label << "\tserved\t" << counts(r.served) << '\n'
            << label << "\thost\t" << counts(r.host) << '\n';
    }
}

namespace {

// Half-open, so the default of two zeros holds no address at all.
struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool holds(uint32_t address) const { return address >= begin && address < end; }
};

// Eight hexadecimal digits are the most that fit 32 bits, so longer strings are refused before
// conversion. On failure value is left as it was.
bool Hex(const std::string& s, uint32_t& value) {
    if (s.empty() || s.size() > 8) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (end == nullptr || *end != 0) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// "0170:Call KERNEL32.GlobalLock(008e0004) ret=67505877": the thread, the function, its
// first argument and the address it returns to.
struct RelayCall {
    std::string thread;
    std::string function;
    uint32_t first = 0;
    uint32_t ret = 0;
};

// Takes only lines with "Call " right after the first colon, so the line for a call's return is
// not counted a second time. The sample above gives thread "0170", function "GlobalLock", first
// 0x008e0004 and ret 0x67505877. On false, call may be partly filled.
bool ParseRelayCall(const std::string& line, RelayCall& call) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.compare(colon + 1, 5, "Call ") != 0) return false;
    const size_t name = colon + 6;
    const size_t open = line.find('(', name);
    // Each search starts where the one before ended, so " ret=" is looked for behind the argument
    // list. Failed searches are all caught by the one test below.
    const size_t close = line.find(')', open == std::string::npos ? name : open);
    const size_t ret = line.find(" ret=", close == std::string::npos ? name : close);
    if (open == std::string::npos || close == std::string::npos || ret == std::string::npos) return false;
    const std::string qualified = line.substr(name, open - name);
    const size_t dot = qualified.find('.');
    if (dot == std::string::npos) return false;
    call.thread = line.substr(0, colon);
    call.function = qualified.substr(dot + 1);
    std::string first = line.substr(open + 1, close - open - 1);
    first = first.substr(0, first.find(','));
    // An empty or non-hexadecimal first argument does not spoil the line: the call still counts,
    // with 0 in its place.
    if (!Hex(first, call.first)) call.first = 0;
    return Hex(line.substr(ret + 5, 8), call.ret);
}

// The exact names come first, since the prefix test would take them all as other. ReadWineCounts
// ignores the answer, having already dropped names without that prefix.
bool CountCall(const std::string& function, MemoryCalls& calls) {
    if (function == "GlobalLock") ++calls.lock;
    else if (function == "GlobalUnlock") ++calls.unlock;
    else if (function == "GlobalAlloc") ++calls.alloc;
    else if (function == "GlobalFree") ++calls.free;
    else if (function == "GlobalReAlloc") ++calls.realloc;
    else if (function == "GlobalSize") ++calls.size;
    else if (function.rfind("Global", 0) == 0) ++calls.other;
    else return false;
    return true;
}

}  // namespace

// Reads lines to its end before touching relay. Counts are added to what the rows already hold, so
// they should arrive at zero, and after a false return the rows may be partly filled.
bool ReadWineCounts(std::istream& relay, std::istream& lines, std::vector<CountedRow>& rows, std::string& error) {
    Range dll, exe;
    std::map<uint32_t, CountedRow*> byIndex;
    std::map<std::string, CountedRow*> byLabel;
    // Labels must be unique, as a repeated one would leave only the last row reachable. The
    // pointers stay good only while rows is not resized.
    for (CountedRow& r : rows) byLabel[r.row.label()] = &r;

    for (std::string line; std::getline(lines, line);) {
        // Windows line ends leave a carriage return that would become part of the label and defeat
        // the lookup.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "module") {
            std::string which, begin, end;
            in >> which >> begin >> end;
            Range& range = which == "dll" ? dll : exe;
            if (!Hex(begin, range.begin) || !Hex(end, range.end)) {
                error = "a module line that is not one: " + line;
                return false;
            }
        } else if (word == "row") {
            uint32_t i = 0, length = 0;
            char type = 0;
            std::string label;
            // The label is the rest of the line after the blanks, so it may contain spaces itself.
            if (!(in >> i >> type >> length) || !std::getline(in >> std::ws, label)) {
                error = "a row line that is not one: " + line;
                return false;
            }
            auto it = byLabel.find(label);
            if (it == byLabel.end()) {
                error = "the program under Wine ran a row this one does not know: " + label;
                return false;
            }
            // A dash stands for no answer and becomes 0, the value FewestFor takes as no text
            // result.
            it->second->resultType = type == '-' ? 0 : type;
            it->second->resultLength = length;
            byIndex[i] = it->second;
        }
    }
    // Both ends start at zero, so this catches a missing module line as well as an empty range.
    if (dll.end <= dll.begin) {
        error = "no address range of the DLL";
        return false;
    }

    CountedRow* current = nullptr;
    Phase phase = Phase::Outside;
    std::string thread;
    size_t marks = 0;
    uint32_t misplaced = 0;
    std::string firstMisplaced;
    for (std::string line; std::getline(relay, line);) {
        RelayCall call;
        if (!ParseRelayCall(line, call) || call.function.rfind("Global", 0) != 0) continue;
        // The return address lies in the calling module, and so tells the DLL's calls from the
        // program's.
        const bool fromDll = dll.holds(call.ret);
        // A GlobalCompact made by the DLL, or with another top byte, is no mark and goes on to be
        // counted as other.
        if (call.function == "GlobalCompact" && !fromDll && (call.first & 0xFF000000u) == MarkBase) {
            ++marks;
            // The low four bits are the event and the twenty above them the row: 0x7A000058 leaves
            // 0x58, event 8 (begin) for row 5.
            const uint32_t code = call.first & 0x00FFFFFFu;
            const uint32_t event = code & 15;
            if (event == MarkBegin) {
                auto it = byIndex.find(code >> 4);
                // An index no row line announced leaves no current row, so its calls are skipped
                // until the next begin mark.
                current = it == byIndex.end() ? nullptr : it->second;
                if (current != nullptr) current->counted = true;
                phase = Phase::Outside;
                // Calls are counted only from the thread that made the begin mark; other threads'
                // calls are passed over below.
                thread = call.thread;
            } else if (event == MarkEnd) {
                current = nullptr;
            } else if (event <= static_cast<uint32_t>(Phase::Served)) {
                // Events 0 to 3 are the Phase values themselves, so renumbering Phase changes what
                // the marks mean.
                phase = static_cast<Phase>(event);
            }
            continue;
        }
        if (current == nullptr || call.thread != thread) continue;
        CountCall(call.function, current->of(phase));
        // The DLL's calls must fall in its own phases and the host's in the host's: anything
        // else means the marks and the calls do not fit together.
        const bool libraryPhase = phase == Phase::Command || phase == Phase::Served;
        // Also catches a caller outside both modules, whatever the phase. Reading goes on after
        // the first one, so that the message can give the full number.
        if (fromDll != libraryPhase || (!fromDll && !exe.holds(call.ret))) {
            if (misplaced++ == 0) firstMisplaced = line;
        }
    }
    if (marks == 0) {
        error = "no marks in the relay trace (is the relay of GlobalCompact on?)";
        return false;
    }
    if (misplaced != 0) {
        error = std::to_string(misplaced) +
                " calls from a module that does not fit their phase, the first: " + firstMisplaced;
        return false;
    }
    // Each row the program said it ran must have had its begin mark. Rows it did not list are not
    // checked.
    for (const auto& [i, r] : byIndex)
        if (!r->counted) {
            error = "no counted call of " + r->row.label() + " in the relay trace";
            return false;
        }
    return true;
}

}  // namespace tavbench
