// The tokens of one script line. Comments (a line starting with *, or && to the end of
// the line) are dropped here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavhost {

enum class TokenKind {
    End,
    Name,      // letters, digits and _, not starting with a digit
    Text,      // "..." without its quotes; no escapes inside
    Integer,   // 42, -7
    Number,    // 1.5, -0.25
    Currency,  // $-12345.6789, text without the $
    True,      // .T.
    False,     // .F.
    Equals,
    Question,
    Open,
    Close,
    Comma,
    Plus,
    At,
    Dot,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    size_t column = 0;  // counted from 1
};

// False with a message for a character that starts no token, a text left open, or a $
// without digits.
bool Lex(std::string_view line, std::vector<Token>& tokens, std::string& error);

}  // namespace tavhost
