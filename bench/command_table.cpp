#include "command_table.h"

#include <cstdio>

namespace tavbench {

namespace {

std::string Format(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

std::string SizeName(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " B";
}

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

Floor FloorOf(const Case& c, Form form, size_t bytes) {
    Floor floor;
    switch (c.kind) {
    case Kind::Scan:
    case Kind::Search:
    case Kind::Hard:
        floor.name = "memchr";
        floor.parts.push_back({Baseline::Memchr, bytes});
        // AFTERATC's case answers the few bytes after the match: a text result all the same.
        if (c.kind == Kind::Search && std::string(c.command) == "AFTERATC") {
            floor.name += " + fresh " + SizeName(Sizes().front());
            floor.parts.push_back({Baseline::FreshBlock, Sizes().front()});
        }
        break;
    case Kind::Result:
        floor.name = "fresh";
        floor.parts.push_back({Baseline::FreshBlock, bytes});
        break;
    case Kind::Other:
        // ITHCHAR reads one byte and answers a one-byte text, whatever the size: its floor
        // is the smallest fresh block measured. ADDS2TOS1 writes the text into a block.
        if (std::string(c.command) == "ITHCHAR") {
            floor.name = "fresh " + SizeName(Sizes().front());
            floor.parts.push_back({Baseline::FreshBlock, Sizes().front()});
        } else {
            floor.name = "fresh";
            floor.parts.push_back({Baseline::FreshBlock, bytes});
        }
        break;
    case Kind::RoundTrip: return floor;
    }
    // A variable reaches the command as a copy the host makes at each load: a fresh block
    // of the text's size that no command can spare.
    if (form == Form::Variable) {
        floor.name += " + host's copy";
        floor.parts.push_back({Baseline::FreshBlock, bytes});
    }
    return floor;
}

void Table::addBaseline(Baseline baseline, size_t bytes, double nanoseconds) {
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

    out << "\nBaselines over the same bytes (time per call):\n";
    for (size_t bytes : Sizes()) {
        out << "  " << Pad(SizeName(bytes), 8);
        for (Baseline b : {Baseline::Memchr, Baseline::Memcpy, Baseline::FreshBlock}) {
            const double ns = baseline(b, bytes);
            if (ns <= 0) continue;  // not measured in this run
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

    out << "\nEach case over its floor (time per call / the floor's, same run; the host's copy is the fresh\n"
           "block of the text's size that the host makes at each load of a variable):\n"
        << Pad("case", 30) << Pad("form", 10) << Pad("floor", 34);
    for (size_t bytes : Sizes()) out << PadLeft(SizeName(bytes), 9);
    out << '\n';
    for (const Case& c : Cases()) {
        if (c.kind == Kind::Hard || c.kind == Kind::RoundTrip) continue;
        for (Form form : {Form::Value, Form::Variable}) {
            const std::string line = Pad(c.name, 30) + Pad(FormName(form), 10);
            bool any = false;
            std::string name;
            std::string cells;
            for (size_t bytes : Sizes()) {
                const Floor floor = FloorOf(c, form, bytes);
                name = floor.name;
                double ns = -1;
                for (const Row& r : rows_)
                    if (r.c == &c && r.form == form && r.bytes == bytes) ns = r.nanoseconds;
                double base = 0;
                for (const auto& [b, at] : floor.parts) {
                    const double part = baseline(b, at);
                    if (part <= 0) {
                        base = 0;
                        break;
                    }
                    base += part;
                }
                any |= ns > 0;
                cells += PadLeft(ns > 0 ? ratio(ns, base) : std::string("-"), 9);
            }
            if (any) out << line << Pad(name, 34) << cells << '\n';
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
