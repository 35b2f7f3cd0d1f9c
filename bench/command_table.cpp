#include "command_table.h"

#include <cstdio>

namespace tavbench {

namespace {

// The format must take exactly one double. A result longer than 63 characters is cut, not written
// past the buffer.
std::string Format(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Uses a larger unit only when it divides evenly, so no size is rounded: 16384 is "16 KiB", but
// 1536 stays "1536 B".
std::string SizeName(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " B";
}

// The unit is chosen before rounding, so 999.96 ns prints as "1000.0 ns" and not in microseconds.
std::string Time(double ns) {
    if (ns >= 1e6) return Format("%.2f ms", ns / 1e6);
    if (ns >= 1e3) return Format("%.2f us", ns / 1e3);
    return Format("%.1f ns", ns);
}

std::string Pad(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
std::string PadLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

const Case* CaseNamed(const char* name) {
    for (const Case& c : Cases())
        if (std::string(c.name) == name) return &c;
    return nullptr;
}

Floor FloorOf(const Case& c, Form form, size_t bytes) {
    Floor floor;
    auto add = [&floor](const std::string& name, Baseline b, size_t at, const Case* other = nullptr) {
        floor.name += (floor.name.empty() ? "" : " + ") + name;
        floor.parts.push_back({b, at, other});
    };
    const std::string command = c.command;
    bool roundTrip = true;
    switch (c.kind) {
    case Kind::Scan:
    case Kind::Search:
        // EQC reads two texts; every other scan tests its bytes against a class (or a pair of
        // bytes), whose floor is the scan for a class of any bytes.
        if (command == "EQC") add("memcmp", Baseline::Memcmp, bytes);
        else add("nibble", Baseline::NibbleScan, bytes);
        // AFTERATC's case answers the few bytes after the match: a text result all the same.
        if (command == "AFTERATC") add("fresh " + SizeName(Sizes().front()), Baseline::FreshBlock, Sizes().front());
        break;
    case Kind::Hard: add("memchr", Baseline::Memchr, bytes); break;
    case Kind::Result:
        // The text's own work, a fresh block of the result's size, and the host's copy of the
        // result when it takes it over (a memcpy: this host copies every text result).
        if (command == "TO1LINE") add("line breaks", Baseline::LineBreakCount, bytes);
        if (command == "BEFOREATC") {
            // The search is AFTERATC's, whose row holds the round trip too.
            add("AFTERATC", Baseline::Memchr, bytes, CaseNamed("AFTERATC"));
            roundTrip = false;
        }
        add("fresh", Baseline::FreshBlock, bytes);
        add("host's read", Baseline::Memcpy, bytes);
        break;
    case Kind::Other:
        // ITHCHAR reads one byte and answers a one-byte text, whatever the size: its floor
        // is the smallest fresh block measured. ADDS2TOS1 writes the text into a block.
        if (command == "ITHCHAR") add("fresh " + SizeName(Sizes().front()), Baseline::FreshBlock, Sizes().front());
        else add("fresh", Baseline::FreshBlock, bytes);
        break;
    case Kind::RoundTrip: return floor;
    }
    // At the two smallest sizes the call itself weighs: MYTEST's round trip.
    if (roundTrip && c.kind != Kind::Hard && bytes <= Sizes()[1]) add("MYTEST", Baseline::RoundTrip, Sizes().front());
    // A variable reaches the command as a copy the host makes at each load: a fresh block
    // of the text's size that no command can spare.
    if (form == Form::Variable) add("host's copy", Baseline::FreshBlock, bytes);
    return floor;
}

void Table::addBaseline(Baseline baseline, size_t bytes, double nanoseconds) {
    // try_emplace leaves a stored time alone, so the next line decides. 120 then 100 keeps 100,
    // and a later -1 from a failed run changes nothing; if -1 came first, a later 120 replaces it.
    auto [it, fresh] = baselines_.try_emplace({static_cast<int>(baseline), bytes}, nanoseconds);
    if (!fresh && nanoseconds > 0 && (it->second <= 0 || nanoseconds < it->second)) it->second = nanoseconds;
}

void Table::addCase(const Case& c, Form form, size_t bytes, double nanoseconds) {
    rows_.push_back({&c, form, bytes, nanoseconds});
}

void Table::print(std::ostream& out) const {
    auto baseline = [this](Baseline b, size_t bytes) {
        auto it = baselines_.find({static_cast<int>(b), bytes});
        return it == baselines_.end() ? 0.0 : it->second;
    };
    auto ratio = [](double ns, double base) { return base > 0 ? Format("%.2f", ns / base) : std::string("-"); };

    // A case's time in the run, as a value or a variable; 0 when it was not measured.
    auto timeOf = [this](const Case* c, Form form, size_t bytes) {
        for (const Row& r : rows_)
            if (r.c == c && r.form == form && r.bytes == bytes) return r.nanoseconds;
        return 0.0;
    };
    // A floor's time: the sum of its parts, 0 when one was not measured.
    auto floorTime = [&](const Floor& floor) {
        double sum = 0;
        for (const FloorPart& part : floor.parts) {
            const double ns = part.c != nullptr ? timeOf(part.c, Form::Value, part.bytes)
                                                : baseline(part.baseline, part.bytes);
            if (ns <= 0) return 0.0;
            sum += ns;
        }
        return sum;
    };

    out << "\nBaselines over the same bytes (time per call; MYTEST's round trip at 64 B, "
        << Time(baseline(Baseline::RoundTrip, Sizes().front())) << "):\n";
    for (size_t bytes : Sizes()) {
        out << "  " << Pad(SizeName(bytes), 8);
        for (Baseline b : EveryBaseline) {
            const double ns = baseline(b, bytes);
            if (ns <= 0 || b == Baseline::RoundTrip) continue;  // not measured in this run
            out << "  " << BaselineName(b) << " " << Time(ns) << " (" << Format("%.2f", bytes / ns) << " GB/s)";
        }
        out << '\n';
    }

    out << '\n'
        << Pad("case", 30) << Pad("form", 10) << PadLeft("size", 8) << PadLeft("per call", 12) << PadLeft("GB/s", 9)
        << PadLeft("x memchr", 10) << PadLeft("x memcpy", 10) << PadLeft("x fresh", 9) << '\n';
    for (const Row& r : rows_) {
        if (r.c->kind == Kind::Hard) continue;
        out << Pad(r.c->name, 30) << Pad(FormName(r.form), 10) << PadLeft(SizeName(r.bytes), 8)
            << PadLeft(Time(r.nanoseconds), 12) << PadLeft(Format("%.2f", r.bytes / r.nanoseconds), 9)
            << PadLeft(ratio(r.nanoseconds, baseline(Baseline::Memchr, r.bytes)), 10)
            << PadLeft(ratio(r.nanoseconds, baseline(Baseline::Memcpy, r.bytes)), 10)
            << PadLeft(ratio(r.nanoseconds, baseline(Baseline::FreshBlock, r.bytes)), 9) << '\n';
    }

    out << "\nEach case over its own floor (time per call / the floor's, same run). nibble: the nibble-table\n"
           "scan for a class; line breaks: TO1LINE's sizing scan; AFTERATC: that case's time; host's read:\n"
           "the host's copy of a text result; host's copy: the fresh block the host makes at each load of a\n"
           "variable. At 64 B and 1 KiB the floor adds MYTEST's round trip (not to BEFOREATC's, whose\n"
           "AFTERATC holds one):\n"
        << Pad("case", 30) << Pad("form", 10) << Pad("floor (from 16 KiB)", 54);
    for (size_t bytes : Sizes()) out << PadLeft(SizeName(bytes), 9);
    out << '\n';
    for (const Case& c : Cases()) {
        if (c.kind == Kind::Hard || c.kind == Kind::RoundTrip) continue;
        for (Form form : {Form::Value, Form::Variable}) {
            const std::string line = Pad(c.name, 30) + Pad(FormName(form), 10);
            bool any = false;
            std::string cells;
            for (size_t bytes : Sizes()) {
                const double ns = timeOf(&c, form, bytes);
                any |= ns > 0;
                cells += PadLeft(ns > 0 ? ratio(ns, floorTime(FloorOf(c, form, bytes))) : std::string("-"), 9);
            }
            if (any) out << line << Pad(FloorOf(c, form, Sizes().back()).name, 54) << cells << '\n';
        }
    }

    // The fixed cost: at the smallest size a command's time above MYTEST's round trip.
    const double trip = baseline(Baseline::RoundTrip, Sizes().front());
    if (trip > 0) {
        out << "\nAt " << SizeName(Sizes().front()) << ", each case's time above MYTEST's round trip (" << Time(trip)
            << "), ns:\n"
            << Pad("case", 30) << PadLeft("value", 10) << PadLeft("variable", 10) << '\n';
        for (const Case& c : Cases()) {
            if (c.kind == Kind::Hard || c.kind == Kind::RoundTrip) continue;
            out << Pad(c.name, 30);
            for (Form form : {Form::Value, Form::Variable}) {
                const double ns = timeOf(&c, form, Sizes().front());
                out << PadLeft(ns > 0 ? Format("%.1f", ns - trip) : std::string("-"), 10);
            }
            out << '\n';
        }
    }

    // The hard inputs: the time per byte must not grow with the text.
    const std::vector<size_t>& hard = HardSizes();
    out << '\n' << Pad("hard input (value)", 40);
    for (size_t bytes : hard) out << PadLeft("ns/B " + SizeName(bytes), 16);
    out << PadLeft("growth", 9) << PadLeft("x memchr", 12) << '\n';
    for (const Case& c : Cases()) {
        if (c.kind != Kind::Hard) continue;
        std::vector<double> perByte;
        double last = 0;
        for (size_t bytes : hard) {
            for (const Row& r : rows_)
                if (r.c == &c && r.bytes == bytes && r.form == Form::Value) {
                    perByte.push_back(r.nanoseconds / static_cast<double>(bytes));
                    last = r.nanoseconds;
                }
        }
        if (perByte.size() != hard.size()) continue;
        out << Pad(c.name, 40);
        for (double v : perByte) out << PadLeft(Format("%.3f", v), 16);
        out << PadLeft(Format("%.2f", perByte.back() / perByte.front()), 9)
            << PadLeft(ratio(last, baseline(Baseline::Memchr, hard.back())), 12) << '\n';
    }
}

void Table::printRaw(std::ostream& out) const {
    for (const auto& [key, ns] : baselines_)
        out << BaselineName(static_cast<Baseline>(key.first)) << "\tbaseline\t" << key.second << '\t'
            << Format("%.1f", ns) << '\n';
    for (const Row& r : rows_)
        out << r.c->name << '\t' << FormName(r.form) << '\t' << r.bytes << '\t' << Format("%.1f", r.nanoseconds)
            << '\n';
}

}  // namespace tavbench
