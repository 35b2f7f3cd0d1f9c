// Runs text commands through the reference host with each text argument given in each
// of its forms: a character value, a memory variable holding it, or a table field whose
// contents it is. After every call the handle table must be as it was.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/abi.h"
#include "host/runtime.h"

namespace tavtest {

enum class Form { Value, Variable, Field };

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
        {Form::Value, Form::Value},       {Form::Variable, Form::Value}, {Form::Field, Form::Value},
        {Form::Value, Form::Variable},    {Form::Value, Form::Field},    {Form::Variable, Form::Variable},
        {Form::Field, Form::Field},
    };
    return pairs;
}

inline std::string CsvCell(const std::string& bytes) {
    std::string cell = "\"";
    for (char c : bytes) {
        if (c == '"') cell += '"';
        cell += c;
    }
    return cell + "\"";
}

class TextHost : public ::testing::Test {
protected:
    // An argument that gives `text` in `form`; every variable and field is a new one.
    tavhost::Argument Text(const std::string& text, Form form) {
        const std::string id = std::to_string(++made_);
        switch (form) {
        case Form::Value: return tavhost::Value::Text(text);
        case Form::Variable:
            rt.variables().assign("text" + id, tavhost::Value::Text(text));
            return tavhost::VariableArg{"text" + id};
        case Form::Field: return Field(text);
        }
        return tavhost::Value::None();
    }

    // A field of a table of its own, holding `contents` in its one record.
    tavhost::FieldArg Field(const std::string& contents) {
        const int area = ++areas_;
        const std::string alias = "t" + std::to_string(area);
        const std::string error = rt.workAreas().openText(area, "other,f\n\"x\"," + CsvCell(contents) + "\n", alias);
        EXPECT_EQ(error, "");
        return tavhost::FieldArg{alias, "f"};
    }

    tavhost::VariableArg Variable(const std::string& name, tavhost::Value value) {
        rt.variables().assign(name, std::move(value));
        return tavhost::VariableArg{name};
    }

    // Calls the command and checks that it left the handle table as it found it.
    tavhost::CallResult Call(const std::string& name, const std::vector<tavhost::Argument>& args) {
        rt.clearTrace();
        tavhost::CallResult result = rt.call(name, args);
        const tavhost::HandleReport& report = rt.lastHandleReport();
        std::string findings;
        for (const std::string& line : report.lines()) findings += "\n  " + line;
        EXPECT_TRUE(report.clean()) << "handle table not balanced:" << findings;
        return result;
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

    tavhost::Runtime rt{&DispatchAPI};

private:
    int made_ = 0;
    int areas_ = 0;
};

// The same, for a table of cases.
template <typename Case>
class TextHostCases : public TextHost, public ::testing::WithParamInterface<Case> {};

}  // namespace tavtest
