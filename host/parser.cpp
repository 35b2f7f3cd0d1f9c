#include "parser.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "lexer.h"
#include "names.h"

namespace tavhost {

namespace {

class Parser {
public:
    // The list must not be empty and must end with End, as Lex leaves it: peek and take count back
    // from its size.
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    Statement statement();

private:
    const Token& peek(size_t ahead = 0) const {
        // Looking past the end gives the End token again instead of reading beyond the vector.
        size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    bool at(TokenKind kind, size_t ahead = 0) const { return peek(ahead).kind == kind; }
    // Only the token is folded, so the word passed in must be in upper case.
    bool atWord(const char* word) const { return at(TokenKind::Name) && FoldName(peek().text) == word; }
    Token take() { return tokens_[std::min(pos_++, tokens_.size() - 1)]; }

    [[noreturn]] void fail(const std::string& what) const {
        // The column is that of the next token not yet taken.
        throw SyntaxError("column " + std::to_string(peek().column) + ": " + what);
    }
    Token expect(TokenKind kind, const char* what) {
        if (!at(kind)) fail(std::string("expected ") + what);
        return take();
    }
    void expectWord(const char* word) {
        if (!atWord(word)) fail(std::string("expected ") + word);
        take();
    }
    void expectEnd() {
        if (!at(TokenKind::End)) fail("unexpected '" + peek().text + "'");
    }

    int32_t integer();
    Colour colour();
    Expr expr();
    Expr term();
    Expr argument();
    std::vector<Expr> arguments();
    Statement keyword(const std::string& word);

    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

int32_t ToInteger(const Token& t) {
    // strtoll reports overflow through errno, which it does not clear on success. A value such as
    // 3000000000 can fit its result and still fail the 32-bit check below.
    errno = 0;
    long long v = std::strtoll(t.text.c_str(), nullptr, 10);
    if (errno != 0 || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw SyntaxError("column " + std::to_string(t.column) + ": " + t.text + " is out of the integer range");
    return static_cast<int32_t>(v);
}

int32_t Parser::integer() { return ToInteger(expect(TokenKind::Integer, "an integer")); }

Colour Parser::colour() {
    int32_t parts[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) expect(TokenKind::Comma, "','");
        parts[i] = integer();
        // Checked before the narrowing below, where 256 would turn into 0.
        if (parts[i] < 0 || parts[i] > 255) fail("a colour part lies from 0 to 255");
    }
    return Colour{static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2])};
}

Expr Parser::expr() {
    Expr first = term();
    // A single term is returned as it is, so a Concat has at least two parts. "a + b + c" becomes
    // one Concat with three parts, not a nested pair.
    if (!at(TokenKind::Plus)) return first;
    Expr concat;
    concat.kind = Expr::Kind::Concat;
    concat.parts.push_back(std::move(first));
    while (at(TokenKind::Plus)) {
        take();
        concat.parts.push_back(term());
    }
    return concat;
}

Expr Parser::term() {
    Expr e;
    Token t = peek();
    switch (t.kind) {
    case TokenKind::Text:
        take();
        e.literal = Value::Text(t.text);
        return e;
    case TokenKind::Integer:
        take();
        e.literal = Value::Integer(ToInteger(t));
        return e;
    case TokenKind::Number: {
        take();
        size_t point = t.text.find('.');
        e.literal = Value::Number(std::strtod(t.text.c_str(), nullptr),
                                  static_cast<uint32_t>(t.text.size() - point - 1));
        return e;
    }
    case TokenKind::Currency: {
        take();
        auto scaled = ParseCurrency(t.text);
        if (!scaled) fail("$" + t.text + " is not a currency value (at most 4 decimals, within 64 bits)");
        e.literal = Value::Currency(*scaled);
        return e;
    }
    case TokenKind::True:
    case TokenKind::False:
        take();
        e.literal = Value::Logical(t.kind == TokenKind::True);
        return e;
    case TokenKind::Name: break;
    default: fail("expected a value");
    }
    take();
    e.name = t.text;
    if (at(TokenKind::Open)) {
        take();
        e.kind = FoldName(t.text) == "CHR" ? Expr::Kind::Chr : Expr::Kind::Call;
        e.parts = arguments();
        expect(TokenKind::Close, "')'");
        if (e.kind == Expr::Kind::Chr && e.parts.size() != 1) fail("CHR takes one argument");
        if (e.kind == Expr::Kind::Chr && e.parts[0].kind == Expr::Kind::Reference) fail("CHR takes a value");
        return e;
    }
    if (at(TokenKind::Dot)) {
        take();
        e.kind = Expr::Kind::Field;
        e.field = expect(TokenKind::Name, "a field name").text;
        return e;
    }
    e.kind = Expr::Kind::Variable;
    return e;
}

Expr Parser::argument() {
    if (at(TokenKind::At)) {
        // A reference must be a whole argument. term does not accept @, and nothing may follow the
        // name but a comma or the closing parenthesis.
        take();
        Expr e;
        e.kind = Expr::Kind::Reference;
        e.name = expect(TokenKind::Name, "a variable name after @").text;
        return e;
    }
    return expr();
}

std::vector<Expr> Parser::arguments() {
    std::vector<Expr> args;
    // An empty list is allowed, but a comma promises another argument: "F(1,)" fails in term with
    // "expected a value".
    if (at(TokenKind::Close)) return args;
    args.push_back(argument());
    while (at(TokenKind::Comma)) {
        take();
        args.push_back(argument());
    }
    return args;
}

Statement Parser::statement() {
    Statement s;
    // An empty line or a comment has only the End token and gives a default statement.
    if (at(TokenKind::End)) return s;
    if (at(TokenKind::Question)) {
        take();
        s.kind = Statement::Kind::Print;
        s.expr = expr();
    } else if (at(TokenKind::Name) && at(TokenKind::Equals, 1)) {
        // Tested before the keywords, so a variable may bear a keyword's name: "GO = 1" assigns to
        // GO.
        s.kind = Statement::Kind::Assign;
        s.name = take().text;
        take();
        s.expr = expr();
    } else if (at(TokenKind::Name) && at(TokenKind::Open, 1)) {
        s.kind = Statement::Kind::Call;
        // term reads the name and all arguments. CHR(65) comes back as Chr rather than Call and is
        // refused, since it is a value and not a command.
        s.expr = term();
        if (s.expr.kind != Expr::Kind::Call) fail("a statement calls a command");
    } else if (at(TokenKind::Name)) {
        std::string word = FoldName(take().text);
        s = keyword(word);
    } else {
        fail("a statement starts with ?, a name or a command");
    }
    // A line holds one statement, so leftovers such as the "+ 2" in "F(1) + 2" are an error.
    expectEnd();
    return s;
}

Statement Parser::keyword(const std::string& word) {
    Statement s;
    auto edges = [&] {
        for (int i = 0; i < 4; ++i) {
            if (i > 0) expect(TokenKind::Comma, "','");
            s.numbers.push_back(integer());
        }
    };
    auto title = [&] { s.name = expect(TokenKind::Text, "a quoted title").text; };

    if (word == "USE") {
        s.kind = Statement::Kind::Use;
        s.text = expect(TokenKind::Text, "a quoted file name").text;
        expectWord("IN");
        s.numbers.push_back(integer());
        expectWord("ALIAS");
        s.name = expect(TokenKind::Name, "an alias").text;
    } else if (word == "GO") {
        s.kind = Statement::Kind::Go;
        s.numbers.push_back(integer());
        expectWord("IN");
        if (at(TokenKind::Integer)) s.numbers.push_back(integer());
        else s.name = expect(TokenKind::Name, "an alias or a work area").text;
    } else if (word == "WINDOW") {
        s.kind = Statement::Kind::Window;
        title();
        expectWord("AT");
        edges();
        if (atWord("FILL")) {
            take();
            s.colour = colour();
        }
    } else if (word == "ACTIVATE") {
        s.kind = Statement::Kind::Activate;
        title();
    } else if (word == "CURSOR") {
        s.kind = Statement::Kind::Cursor;
        title();
        expectWord("AT");
        s.numbers.push_back(integer());
        expect(TokenKind::Comma, "','");
        s.numbers.push_back(integer());
    } else if (word == "MOUSE") {
        s.kind = Statement::Kind::Mouse;
        expectWord("AT");
        s.numbers.push_back(integer());
        expect(TokenKind::Comma, "','");
        s.numbers.push_back(integer());
    } else if (word == "TRACE") {
        s.kind = Statement::Kind::Trace;
        if (atWord("ON")) s.on = true;
        else if (!atWord("OFF")) fail("expected ON or OFF");
        take();
    } else if (word == "FAULT") {
        s.kind = Statement::Kind::Fault;
        s.name = FoldName(expect(TokenKind::Name, "LOAD, STORE, FIELDOFFSET, SHORTREAD or TABLEFULL").text);
        if (s.name == "LOAD" || s.name == "STORE" || s.name == "FIELDOFFSET") {
            s.numbers.push_back(integer());
            if (s.numbers[0] >= 0) fail("a forced answer is a negative error number");
        } else if (s.name != "SHORTREAD" && s.name != "TABLEFULL") {
            fail("no fault " + s.name);
        }
    } else if (word == "DRAW") {
        title();
        if (atWord("BOX")) {
            take();
            s.kind = Statement::Kind::DrawBox;
            edges();
            expectWord("COLOR");
            s.colour = colour();
        } else if (atWord("TEXT")) {
            take();
            s.kind = Statement::Kind::DrawText;
            s.numbers.push_back(integer());
            expect(TokenKind::Comma, "','");
            s.numbers.push_back(integer());
            s.text = expect(TokenKind::Text, "a quoted text").text;
            if (atWord("COLOR")) {
                take();
                s.colour = colour();
            }
        } else {
            fail("expected BOX or TEXT");
        }
    } else if (word == "SLEEP") {
        s.kind = Statement::Kind::Sleep;
        s.numbers.push_back(integer());
        if (s.numbers[0] < 0) fail("SLEEP takes milliseconds, 0 or more");
    } else if (word == "WINDOWS") {
        s.kind = Statement::Kind::Windows;
    } else {
        throw SyntaxError("no statement " + word);
    }
    return s;
}

}  // namespace

Statement ParseStatement(std::string_view line) {
    std::vector<Token> tokens;
    std::string error;
    // Lex reports by return value; throwing its message gives callers one kind of failure to
    // catch.
    if (!Lex(line, tokens, error)) throw SyntaxError(error);
    return Parser(std::move(tokens)).statement();
}

}  // namespace tavhost
