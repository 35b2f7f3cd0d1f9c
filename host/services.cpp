// The service callback: every service call of the library arrives here, is served, and is
// written to the trace.
#include <cstring>

#include "host_ref.h"
#include "runtime.h"

namespace tavhost {

// The callback carries no context argument, so the runtime is taken from current_. With no current
// runtime the call goes back untouched. Otherwise serve() writes its answer into the same
// ServiceCall, which is how the library receives it.
void TAV_FASTCALL Runtime::ServiceEntry(tav::ServiceCall* call) {
    Runtime* runtime = current_;
    if (runtime == nullptr) return;
    try {
        runtime->serve(*call);
    } catch (...) {
        // Nothing may unwind through the library's frames: the host raises its own
        // out-of-memory error instead, and the library unwinds on the code.
        runtime->raiseError(HostErrorNoMemory);
        // These two writes turn whatever was asked into a raise request, with the error number in
        // param0 as in any other raise. Both are needed: the code makes the library unwind, and
        // param0 would otherwise still hold the argument of the failed service.
        call->param0 = HostErrorNoMemory;
        call->code = tav::ServiceRaiseError;
    }
}

// Answers one request in place. The code and parameters are copied into the trace entry first,
// because the answer later overwrites param0.
void Runtime::serve(tav::ServiceCall& call) {
    TraceEntry entry;
    entry.code = call.code;
    entry.params[0] = call.param0;
    entry.params[1] = call.param1;
    entry.params[2] = call.param2;
    entry.params[3] = call.param3;
    // The arguments are described before the service runs, since a service may change the memory
    // they point at. A StoreReference entry thus shows the reference and value as the library
    // passed them.
    if (tracing_) entry.arguments = describeArguments(call);

    const uint32_t p0 = call.param0, p1 = call.param1, p2 = call.param2;
    std::optional<uint32_t> answer;
    switch (call.code) {
    case tav::ServiceReturnValue: answer = returnValue(p0); break;
    case tav::ServiceGetAreaChannel: answer = workAreas_.channel(static_cast<int32_t>(p0)); break;
    case tav::ServiceGetFieldOffset: answer = fieldOffset(p0); break;
    case tav::ServiceGetFieldLength: answer = fieldLength(p0); break;
    case tav::ServiceStoreReference: answer = storeReference(p0, p1); break;
    case tav::ServiceLoadReference: answer = loadReference(p0, p1); break;
    case tav::ServiceReadChannel: answer = readChannel(p0, p1, p2); break;
    case tav::ServiceSeekChannel: answer = seekChannel(p0, p1, p2); break;
    case tav::ServiceGetWindowEdge: answer = static_cast<uint32_t>(windows_.edge(p0, p1)); break;
    // A window command sets no answer, so param0 goes back as it came and the trace line ends
    // after its arguments.
    case tav::ServiceWindowCommand: windows_.act(p0, p1); break;
    case tav::ServiceGetCurrentWindow: answer = windows_.current(); break;
    case tav::ServiceGetWindowTitle: answer = windowTitle(p0, p1); break;
    case tav::ServiceGetWindowCursor: answer = windowCursor(p0, p1); break;
    case tav::ServiceGetMousePosition: answer = mousePosition(p0); break;
    case tav::ServiceRaiseError:
    case tav::ServiceRaiseErrorAlt:
        // The code stays as it is: that is what makes the library unwind.
        raiseError(static_cast<int32_t>(p0));
        // The answer stays empty here, which leaves the error number in param0.
        entry.raised = true;
        break;
    case tav::ServiceResolveName: answer = resolveName(static_cast<int32_t>(p0), static_cast<int32_t>(p1), p2); break;
    case tav::ServiceFindName: answer = findName(p0); break;
    case tav::ServiceGetSystemWindow: answer = windows_.systemHandle(p0); break;
    case tav::ServiceLookupWindow: answer = lookupWindow(p0, p1); break;
    default: break;
    }
    // An empty answer and an answer of 0 differ: 0 is written to param0 and traced as "-> 0",
    // while an empty one leaves the call alone.
    if (answer) {
        call.param0 = *answer;
        entry.answered = true;
        entry.answer = *answer;
    }
    if (tracing_) trace_.push_back(std::move(entry));
}

// The first error of a call wins: a later raise does not replace a number already set. Outside an
// active call nothing is recorded.
void Runtime::raiseError(int32_t number) {
    if (active_ != nullptr && active_->error == 0) active_->error = number;
}

namespace {

// Words are shown signed, so 0xFFFFFFFF appears in the trace as -1.
std::string Word(uint32_t w) { return std::to_string(static_cast<int32_t>(w)); }

// The scan stops after TitleBufferSize bytes, so a longer text is cut in the trace and the
// terminator is not sought further.
std::string TextAt(uint32_t address) {
    if (address == 0) return "null";
    const char* text = AtAddress<const char>(address);
    return QuoteText(std::string_view(text, strnlen(text, tav::TitleBufferSize)));
}

}  // namespace

// Addresses differ from run to run, so the trace shows what they point at, or "&".
std::string Runtime::describeArguments(const tav::ServiceCall& call) {
    const uint32_t p0 = call.param0, p1 = call.param1, p2 = call.param2, p3 = call.param3;
    std::string args;
    switch (call.code) {
    case tav::ServiceReturnValue: args = describeValue(p0); break;
    case tav::ServiceGetAreaChannel:
    case tav::ServiceGetCurrentWindow:
    case tav::ServiceRaiseError:
    case tav::ServiceRaiseErrorAlt:
    case tav::ServiceGetSystemWindow: args = Word(p0); break;
    case tav::ServiceGetFieldOffset:
    case tav::ServiceGetFieldLength: args = describeRef(p0); break;
    case tav::ServiceStoreReference: args = describeRef(p0) + ", " + describeValue(p1); break;
    case tav::ServiceLoadReference: args = describeRef(p0) + ", &"; break;
    case tav::ServiceReadChannel: args = Word(p0) + ", &, " + Word(p2) + ", " + Word(p3); break;
    case tav::ServiceSeekChannel:
    case tav::ServiceGetWindowEdge: args = Word(p0) + ", " + Word(p1) + ", " + Word(p2); break;
    case tav::ServiceWindowCommand: args = Word(p0) + ", " + Word(p1); break;
    case tav::ServiceGetWindowTitle: args = Word(p0) + ", &, " + Word(p2); break;
    case tav::ServiceGetWindowCursor: args = "&, " + Word(p1) + ", " + Word(p2); break;
    case tav::ServiceGetMousePosition: args = "&, " + Word(p1); break;
    case tav::ServiceResolveName: args = Word(p0) + ", " + Word(p1) + ", &"; break;
    case tav::ServiceFindName: args = TextAt(p0); break;
    case tav::ServiceLookupWindow: args = TextAt(p0) + ", " + Word(p1); break;
    default: args = Word(p0) + ", " + Word(p1) + ", " + Word(p2) + ", " + Word(p3); break;
    }
    return "(" + args + ")";
}

// Names what a reference points at, as "var NAME" or "field ALIAS.NAME". Where below 1 means a
// memory variable, otherwise it is the work area. If the name can't be found the numbers stand in
// for it, such as "field 2#7".
std::string Runtime::describeRef(uint32_t refAddress) const {
    if (refAddress == 0) return "null";
    RefBody ref = ReadRef(refAddress);
    if (ref.type != 'R') return "not a reference";
    if (ref.where < 1) {
        const std::string* name = variables_.name(ref.id);
        return name ? "var " + *name : "var #" + std::to_string(ref.id);
    }
    const Table* t = workAreas_.table(ref.where);
    // The id is a zero-based index into the table's fields, so an id equal to their number is
    // already out of range.
    if (t == nullptr || ref.id >= t->fields.size())
        return "field " + std::to_string(ref.where) + "#" + std::to_string(ref.id);
    return "field " + t->alias + "." + t->fields[ref.id];
}

std::string Runtime::describeValue(uint32_t valueAddress) {
    if (valueAddress == 0) return "null";
    tav::HostValue v;
    // The value is copied out bytewise, so its address needs no particular alignment.
    std::memcpy(&v, AtAddress<const void>(valueAddress), sizeof v);
    std::string letter(1, v.type);
    switch (v.type) {
    case 'C':
    case 'V':
    case 'H': {
        std::string text;
        if (!readText(v, text)) return letter + " without a block";
        return letter + " " + QuoteText(text);
    }
    case 'I': return letter + " " + std::to_string(v.intValue);
    // For a number, length holds the count of decimals.
    case 'N': return letter + " " + FormatValue(Value::Number(v.realValue, v.length));
    // For a logical, length holds the truth value, and it is shown as the bare number.
    case 'L': return letter + " " + std::to_string(v.length);
    case 'Y': return letter + " " + FormatCurrency(v.currencyValue);
    default: return QuoteText(letter);
    }
}

}  // namespace tavhost
