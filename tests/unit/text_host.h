// The text commands run through the reference host, with each text given in any of the
// three forms a caller can give it: a character value, a memory variable holding it, or a
// table field whose contents it is. Every call is checked for what it leaves behind, and,
// when it raised an error, for what it still held at that moment.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/handles.h"
#include "bridge/services.h"
#include "checked_call.h"
#include "host/memory_inspect.h"
#include "host/runtime.h"
#include "text/engine/kernels.h"
#include "vector_paths.h"

namespace tavtest {

using tavhost::Argument;
using tavhost::CallResult;
using tavhost::FieldArg;
using tavhost::Value;
using tavhost::VariableArg;

enum class Form { Value, Variable, Field };
inline constexpr Form AllForms[] = {Form::Value, Form::Variable, Form::Field};

inline const char* FormName(Form form) {
    switch (form) {
    case Form::Value: return "value";
    case Form::Variable: return "variable";
    case Form::Field: return "field";
    }
    return "?";
}

// The pairs of forms that two text arguments are tried in: each form of either with
// the other a plain value, and both from the same kind of place.
struct FormPair {
    Form first;
    Form second;
};
inline const std::vector<FormPair>& FormPairs() {
    static const std::vector<FormPair> pairs = {
        {Form::Value, Form::Value},    {Form::Variable, Form::Value}, {Form::Field, Form::Value},
        {Form::Value, Form::Variable}, {Form::Value, Form::Field},    {Form::Variable, Form::Variable},
        {Form::Field, Form::Field},
    };
    return pairs;
}

inline std::string Quoted(const std::string& text) { return tavhost::QuoteText(text); }

// What the handle table held when the library raised an error, before the host unwound it.
struct HeldAtRaise {
    int raised = 0;
    int libraryBlocks = 0;    // tag 16: the library's own copies and results
    int loadedCopies = 0;     // the host's copies handed over by a variable load
    int lockedArguments = 0;  // argument blocks still locked
};

// A case of a command that returns an integer for a text and, when given, its flags.
struct IntegerCase {
    std::string text;
    std::optional<int32_t> flags;
    int32_t expected;
};

class TextHost : public ::testing::Test {
public:
    TextHost() {
        current_ = this;
        hostCallback_ = tav::Host.callback;
        tav::Host.callback = &Spy;
    }
    ~TextHost() override {
        tav::Host.callback = hostCallback_;
        current_ = nullptr;
    }

    // An argument that gives `text` in `form`; every variable and field is a new one. A
    // field's contents lie in its table's byte stream exactly as given (line breaks and
    // NUL bytes too), after the three bytes of another field, so that a read from the
    // wrong position shows.
    Argument Text(const std::string& text, Form form) {
        switch (form) {
        case Form::Value: return Value::Text(text);
        case Form::Variable: return Variable("text" + std::to_string(++made_), Value::Text(text));
        case Form::Field: return Field(text);
        }
        return Value::None();
    }

    FieldArg Field(const std::string& contents) {
        const int area = ++areas_;
        const std::string alias = "t" + std::to_string(area);
        EXPECT_EQ(rt.workAreas().openText(area, "pad,f\nxyz,placeholder\n", alias), "");
        tavhost::Table& t = *rt.workAreas().table(area);
        t.bytes = "xyz" + contents;
        t.records.at(0).at(0) = {0, 3};
        t.records.at(0).at(1) = {3, static_cast<uint32_t>(contents.size())};
        return FieldArg{alias, "f"};
    }

    VariableArg Variable(const std::string& name, Value value) {
        rt.variables().assign(name, std::move(value));
        return VariableArg{name};
    }

    // Runs a command (the trace holds its services alone) and checks what it left behind.
    CallResult Call(const std::string& command, const std::vector<Argument>& args) {
        held_ = {};
        rt.clearTrace();
        CallResult r = CallChecked(rt, command, args);
        if (r.error != 0) {
            EXPECT_EQ(held_.raised, 1) << command;
            EXPECT_EQ(held_.libraryBlocks, 0) << command << ": a block of its own was still held when it raised";
            EXPECT_EQ(held_.loadedCopies, 0) << command << ": a loaded copy was still held when it raised";
            EXPECT_EQ(held_.lockedArguments, 0) << command << ": an argument was still locked when it raised";
        }
        return r;
    }

    // The command on a text and, when given, its flags (or options), once in each form of
    // the text; `check` gets each call's result and a line that names the case.
    template <typename Check>
    void InEveryForm(const char* command, const std::string& text, std::optional<int32_t> flags, const Check& check) {
        for (Form form : AllForms) {
            std::vector<Argument> args = {Text(text, form)};
            if (flags) args.push_back(Value::Integer(*flags));
            check(Call(command, args), std::string(command) + " " + Quoted(text) + " flags " +
                                           (flags ? std::to_string(*flags) : "none") + " as a " + FormName(form));
        }
    }

    // The service codes of the last call, in order.
    std::vector<int32_t> Services() const {
        std::vector<int32_t> codes;
        for (const tavhost::TraceEntry& e : rt.trace()) codes.push_back(e.code);
        return codes;
    }

    int Count(int32_t code) const {
        int n = 0;
        for (const tavhost::TraceEntry& e : rt.trace()) n += e.code == code;
        return n;
    }

    // Runs `body` once, while the library is inside the next call of host service `code`.
    void DuringService(int32_t code, std::function<void()> body) {
        duringCode_ = code;
        during_ = std::move(body);
    }

    // Sends a command straight to the library as a nested request, its arguments character
    // values, and returns the text or integer it returned ("" when nothing came back).
    Value Nested(tav::CommandHandler handler, const std::vector<Value>& args) {
        std::vector<uint64_t> words(
            (offsetof(tav::HostCall, argBlock) + tav::ArgBlockSize(static_cast<int>(args.size())) + 7) / 8);
        auto& call = *reinterpret_cast<tav::HostCall*>(words.data());
        call.request = tav::RequestCallHandler;
        call.target = reinterpret_cast<void*>(handler);
        call.argBlock.count = static_cast<int16_t>(args.size());
        std::vector<tav::MemHandle> blocks;
        for (size_t k = 0; k < args.size(); ++k) {
            tav::HostValue v{};
            v.type = args[k].type;
            if (args[k].isText()) {
                tav::MemHandle h = rt.allocBlock(static_cast<uint32_t>(args[k].text.size()), tavhost::ArgumentTag);
                std::memcpy(rt.blockData(h), args[k].text.data(), args[k].text.size());
                blocks.push_back(h);
                v.length = static_cast<uint32_t>(args[k].text.size());
                v.handle = h;
            } else {
                v.intValue = args[k].integer;
            }
            std::memcpy(&call.argBlock.arg(static_cast<int>(k) + 1), &v, sizeof v);
        }
        nestedResult_ = Value::None();
        ++nesting_;
        DispatchAPI(&call);
        --nesting_;
        for (tav::MemHandle h : blocks) rt.freeBlock(h);
        return nestedResult_;
    }

    tavhost::Runtime rt{&DispatchAPI};

private:
    static void TAV_FASTCALL Spy(tav::ServiceCall* call) {
        TextHost& self = *current_;
        if (call->code == tav::ServiceRaiseError) self.lookAtTable();
        if (call->code == tav::ServiceReturnValue && self.nesting_ > 0) {
            self.keepNestedResult(call->param0);
            return;
        }
        const int32_t code = call->code;
        self.hostCallback_(call);
        if (self.during_ && code == self.duringCode_) {
            auto body = std::move(self.during_);
            self.during_ = nullptr;
            body();
        }
    }

    void lookAtTable() {
        ++held_.raised;
        tav::HandleTable& t = rt.handleTable();
        for (uint32_t i = 1; i < t.capacity; ++i) {
            const uint32_t system = t.block(i);
            if (system == 0) continue;
            const uint8_t* data = rt.blockData(i);
            if (data == nullptr) continue;  // a slot the table-full fault filled with a marker
            uint16_t tag = 0;
            std::memcpy(&tag, data - tav::BlockHeaderSize, sizeof tag);
            if (tag == tav::LibraryTag) ++held_.libraryBlocks;
            if (tag == tavhost::LoadedTag) ++held_.loadedCopies;
            if (tag == tavhost::ArgumentTag && tavhost::SystemLockCount(system) != 0) ++held_.lockedArguments;
        }
    }

    void keepNestedResult(uint32_t address) {
        tav::HostValue v;
        std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof v);
        if (v.type == 'I') {
            nestedResult_ = Value::Integer(v.intValue);
        } else if (v.type == 'C' || v.type == 'H') {
            const uint8_t* data = v.length > 0 ? rt.blockData(v.handle) : nullptr;
            nestedResult_ = Value::Text(data ? std::string(reinterpret_cast<const char*>(data), v.length) : "", v.type);
            if (v.type == 'H') rt.freeBlock(v.handle);
        }
    }

    static inline TextHost* current_ = nullptr;
    tav::ServiceCallback hostCallback_ = nullptr;
    HeldAtRaise held_;
    int32_t duringCode_ = 0;
    std::function<void()> during_;
    int nesting_ = 0;
    Value nestedResult_;
    int made_ = 0;
    int areas_ = 0;
};

// The same, for a table of cases.
template <typename Case>
class TextHostCases : public TextHost, public ::testing::WithParamInterface<Case> {};

// The same on one vector path: the scans cut a text into pieces and tails that differ
// between the paths, so a table of cases runs on each (vector_paths.h).
using TextHostOnPath = OnVectorPathOf<TextHost>;

inline void ExpectText(const CallResult& r, const std::string& text, const std::string& what) {
    EXPECT_EQ(r.error, 0) << what;
    EXPECT_EQ(r.value.type, 'C') << what;
    EXPECT_EQ(Quoted(r.value.text), Quoted(text)) << what;
}

inline void ExpectInteger(const CallResult& r, int32_t value, const std::string& what) {
    EXPECT_EQ(r.error, 0) << what;
    EXPECT_EQ(r.value.type, 'I') << what;
    EXPECT_EQ(r.value.integer, value) << what;
    EXPECT_EQ(r.value.width, 10) << what;
}

}  // namespace tavtest
