#include "shell.h"

#include <istream>
#include <ostream>
#include <string>

namespace tavhost {

namespace {

// A statement that cannot run as written: reported like a syntax error.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr uint32_t ActionSelect = 4;
const Colour DefaultFill{255, 255, 255};
const Colour DefaultText{0, 0, 0};

}  // namespace

Shell::Shell(Runtime& runtime, std::ostream& out, std::ostream& err, bool checkHandles)
    : runtime_(runtime), out_(out), err_(err), checkHandles_(checkHandles) {}

// Blank lines are counted too, so the number in a message is the line's place in the input,
// starting at 1. A failed line does not stop the ones after it.
void Shell::run(std::istream& in) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) runLine(++number, line);
}

// The trace is emptied first, so that only service calls made by this line are shown under it.
void Shell::runLine(int number, std::string_view line) {
    runtime_.clearTrace();
    try {
        execute(ParseStatement(line));
    } catch (const std::runtime_error& e) {  // syntax, script and usage errors alike
        err_ << "line " << number << ": " << e.what() << '\n';
        // Once set, this is not reset here: a later good line does not undo the failure.
        scriptFailed_ = true;
    }
    // This also runs after a failed statement, so the calls that led up to the failure are still
    // shown. A statement that printed a result has flushed already, and only calls made since then
    // remain.
    flushTrace();
    reportHandles();
    out_.flush();
}

void Shell::flushTrace() {
    if (tracing_)
        for (const TraceEntry& entry : runtime_.trace()) out_ << "trace: " << entry.describe() << '\n';
    // The entries are dropped even when tracing is off, so they can't turn up in a later line's
    // trace.
    runtime_.clearTrace();
}

void Shell::reportHandles() {
    // The reports are taken from the runtime even when they are not checked, and then skipped.
    for (const HandleReport& report : runtime_.takeHandleProblems()) {
        if (!checkHandles_) continue;
        for (const std::string& line : report.lines()) out_ << "handles: " << line << '\n';
        handlesFailed_ = true;
    }
}

void Shell::printResult(const Evaluated& result) {
    out_ << (result.error != 0 ? FormatError(result.error) : FormatValue(result.value)) << '\n';
}

// Runs a command with its arguments taken from left to right. An unknown command is a script
// mistake and throws, while an error from the command itself comes back in the result.
Shell::Evaluated Shell::callCommand(const Expr& e) {
    const tav::CommandInfo* row = runtime_.command(e.name);
    if (row == nullptr) throw ScriptError("no command " + FoldName(e.name));
    std::vector<Argument> args;
    for (const Expr& part : e.parts) {
        // References and fields are passed by name, unevaluated, so the runtime knows which
        // variable or field is meant. Other arguments are reduced to a value first.
        if (part.kind == Expr::Kind::Reference) {
            args.emplace_back(VariableArg{part.name});
        } else if (part.kind == Expr::Kind::Field) {
            args.emplace_back(FieldArg{part.name, part.field});
        } else {
            Evaluated v = evaluate(part);
            // An error in a nested call becomes the result of the outer one, whose command is then
            // not run.
            if (v.error != 0) return v;
            args.emplace_back(std::move(v.value));
        }
    }
    CallResult result = runtime_.call(*row, args);
    return {std::move(result.value), result.error};
}

Shell::Evaluated Shell::evaluate(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Literal: return {e.literal};
    case Expr::Kind::Variable: {
        const Value* v = runtime_.variables().value(e.name);
        if (v == nullptr) throw ScriptError("no variable " + FoldName(e.name));
        return {*v};
    }
    case Expr::Kind::Field: return {runtime_.fieldValue(e.name, e.field)};
    // References among a command's arguments are picked out in callCommand and don't get here, so
    // one that does stands where a plain value is needed.
    case Expr::Kind::Reference: throw ScriptError("@" + e.name + " passes a reference: only a command takes one");
    case Expr::Kind::Call: return callCommand(e);
    case Expr::Kind::Chr: {
        Evaluated code = evaluate(e.parts[0]);
        if (code.error != 0) return code;
        // The range check comes before the cast to char, so each accepted code gives exactly one
        // byte: 65 gives "A", 256 is refused. A value of type N is refused even when it is whole.
        if (code.value.type != 'I' || code.value.integer < 0 || code.value.integer > 255)
            throw ScriptError("CHR takes an integer from 0 to 255");
        return {Value::Text(std::string(1, static_cast<char>(code.value.integer)))};
    }
    case Expr::Kind::Concat: {
        std::string joined;
        for (const Expr& part : e.parts) {
            Evaluated v = evaluate(part);
            if (v.error != 0) return v;
            if (!v.value.isText()) throw ScriptError("+ joins texts only");
            joined += v.value.text;
        }
        return {Value::Text(std::move(joined))};
    }
    }
    return {};
}

// The list answers 0 for a title it does not have, so 0 is never returned as a window number.
uint32_t Shell::windowTitled(const std::string& title) {
    uint32_t number = runtime_.windows().byTitle(title);
    if (number == 0) throw ScriptError("no window titled " + QuoteText(title));
    return number;
}

// Front to back, with the edges and visibility the host answers for them (on Windows the
// real ones).
void Shell::listWindows() {
    WindowList& windows = runtime_.windows();
    for (uint32_t number : windows.zOrder()) {
        // The number comes from the list's own order, so the window is used without a null test.
        const Window* w = windows.find(number);
        out_ << "window " << number << " " << QuoteText(w->title) << " at " << windows.edge(number, 0) << ", "
             << windows.edge(number, 2) << ", " << windows.edge(number, 1) << ", " << windows.edge(number, 3)
             << (windows.visible(number) ? "" : " hidden") << (number == windows.current() ? " current" : "")
             << (windows.systemHandle(number) != 0 ? "" : " (no system window)") << '\n';
    }
}

void Shell::execute(const Statement& s) {
    WindowList& windows = runtime_.windows();
    const auto& n = s.numbers;
    switch (s.kind) {
    case Statement::Kind::Empty: break;
    case Statement::Kind::Assign: {
        Evaluated v = evaluate(s.expr);
        if (v.error != 0) {
            flushTrace();
            printResult(v);
            break;
        }
        // A text handed over as H is a plain text once the host keeps it.
        if (v.value.type == 'H') v.value.type = 'C';
        runtime_.variables().assign(s.name, std::move(v.value));
        break;
    }
    case Statement::Kind::Print: {
        Evaluated v = evaluate(s.expr);
        flushTrace();
        printResult(v);
        break;
    }
    case Statement::Kind::Call: {
        Evaluated v = evaluate(s.expr);
        if (v.error != 0) {
            flushTrace();
            printResult(v);
        }
        break;
    }
    case Statement::Kind::Use: {
        std::string error = runtime_.workAreas().open(n[0], s.text, s.name);
        if (!error.empty()) throw ScriptError(error);
        break;
    }
    case Statement::Kind::Go: {
        int area = s.name.empty() ? n[1] : runtime_.workAreas().areaOf(s.name);
        if (area == 0 || runtime_.workAreas().table(area) == nullptr)
            throw ScriptError("no table in " +
                              (s.name.empty() ? "work area " + std::to_string(n[1]) : FoldName(s.name)));
        if (n[0] < 1 || !runtime_.workAreas().go(area, static_cast<uint32_t>(n[0])))
            throw ScriptError("no record " + std::to_string(n[0]));
        break;
    }
    case Statement::Kind::Window:
        windows.create(s.name, Edges{n[0], n[1], n[2], n[3]}, s.colour.value_or(DefaultFill));
        break;
    case Statement::Kind::Activate: windows.act(windowTitled(s.name), ActionSelect); break;
    case Statement::Kind::Cursor: windows.setCursor(windowTitled(s.name), n[0], n[1]); break;
    case Statement::Kind::Mouse: windows.moveMouse(n[0], n[1]); break;
    case Statement::Kind::Trace: tracing_ = s.on; break;
    case Statement::Kind::Fault: {
        Faults& f = runtime_.faults();
        if (s.name == "LOAD") f.load = n[0];
        if (s.name == "STORE") f.store = n[0];
        if (s.name == "FIELDOFFSET") f.fieldOffset = n[0];
        if (s.name == "SHORTREAD") f.shortRead = true;
        if (s.name == "TABLEFULL") f.tableFull = true;
        break;
    }
    case Statement::Kind::DrawBox:
        windows.drawBox(windowTitled(s.name), Edges{n[0], n[1], n[2], n[3]}, *s.colour);
        break;
    case Statement::Kind::DrawText:
        windows.drawText(windowTitled(s.name), n[0], n[1], s.text, s.colour.value_or(DefaultText));
        break;
    case Statement::Kind::Sleep: windows.sleep(static_cast<uint32_t>(n[0])); break;
    case Statement::Kind::Windows: listWindows(); break;
    }
}

}  // namespace tavhost
