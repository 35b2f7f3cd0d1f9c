// Script statements, parsed a whole line at a time so that a line with a syntax error
// runs nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "values.h"
#include "window_list.h"

namespace tavhost {

struct Expr {
    enum class Kind {
        Literal,
        Variable,   // name
        Field,      // name . field: the contents, or in a call's arguments a reference
        Reference,  // @name, in a call's arguments only
        Call,       // name ( parts )
        Chr,        // CHR ( parts[0] )
        Concat,     // parts[0] + parts[1] + ...
    };
    Kind kind = Kind::Literal;
    Value literal;
    std::string name;
    std::string field;
    std::vector<Expr> parts;
};

struct Statement {
    enum class Kind {
        Empty,
        Assign,    // name = expr
        Print,     // ? expr
        Call,      // expr, a command call whose result is dropped
        Use,       // USE "text" IN numbers[0] ALIAS name
        Go,        // GO numbers[0] IN name (an alias), or IN numbers[1]
        Window,    // WINDOW "name" AT numbers[0..3] [FILL colour]
        Activate,  // ACTIVATE "name"
        Cursor,    // CURSOR "name" AT row numbers[0], column numbers[1]
        Mouse,     // MOUSE AT numbers[0], numbers[1]
        Trace,     // TRACE ON|OFF
        Fault,     // FAULT name [numbers[0]]
        DrawBox,   // DRAW "name" BOX numbers[0..3] COLOR colour
        DrawText,  // DRAW "name" TEXT numbers[0], numbers[1] "text" [COLOR colour]
        Sleep,     // SLEEP numbers[0]
        Windows,   // WINDOWS: lists the host's windows
    };
    Kind kind = Kind::Empty;
    std::string name;
    std::string text;
    std::vector<int32_t> numbers;
    std::optional<Colour> colour;
    bool on = false;
    Expr expr;
};

struct SyntaxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws SyntaxError.
Statement ParseStatement(std::string_view line);

}  // namespace tavhost
