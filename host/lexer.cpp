/*
 * Cuts one script line into tokens in a single left-to-right pass, the first character of each
 * deciding its branch, with ScanNumber shared by plain and currency values. Success closes the
 * list with an End token; failure returns early, leaving the tokens found so far without one.
 * Nothing is kept between calls.
 */
#include "lexer.h"

namespace tavhost {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Scans digits with an optional sign and fraction from i and returns where they end;
// `fraction` says whether there was one.
size_t ScanNumber(std::string_view s, size_t i, bool& fraction) {
    fraction = false;
    if (i < s.size() && s[i] == '-') ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    // The point is taken only with a digit after it: "5." gives the integer 5 and leaves the point
    // to become a Dot.
    if (i + 1 < s.size() && s[i] == '.' && IsDigit(s[i + 1])) {
        fraction = true;
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    return i;
}

}  // namespace

bool Lex(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    tokens.clear();
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Emptying the line skips the loop, so a comment line yields just an End token at column 1.
    if (i < line.size() && line[i] == '*') line = {};

    auto add = [&](TokenKind kind, size_t start, std::string text) {
        tokens.push_back({kind, std::move(text), start + 1});
    };
    while (i < line.size()) {
        char c = line[i];
        size_t start = i;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '&' && i + 1 < line.size() && line[i + 1] == '&') {
            // A && inside quotes never gets here, since the text branch steps over everything up
            // to the closing quote.
            break;
        } else if (c == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                error = "column " + std::to_string(start + 1) + ": the text is not closed";
                return false;
            }
            add(TokenKind::Text, start, std::string(line.substr(i + 1, close - i - 1)));
            i = close + 1;
        } else if (IsDigit(c) || (c == '-' && i + 1 < line.size() && IsDigit(line[i + 1]))) {
            // A minus joins the number whenever a digit follows, even straight after another
            // value: "5-3" gives the integers 5 and -3.
            bool fraction;
            i = ScanNumber(line, i, fraction);
            add(fraction ? TokenKind::Number : TokenKind::Integer, start, std::string(line.substr(start, i - start)));
        } else if (c == '$') {
            bool fraction;
            size_t end = ScanNumber(line, i + 1, fraction);
            // ScanNumber moves past a minus even when no digits follow, so "$-" ends one further
            // than "$" and needs the second test.
            if (end == i + 1 || line[end - 1] == '-') {
                error = "column " + std::to_string(start + 1) + ": a currency value needs digits after $";
                return false;
            }
            add(TokenKind::Currency, start, std::string(line.substr(i + 1, end - i - 1)));
            i = end;
        } else if (c == '.' && i + 2 < line.size() && line[i + 2] == '.' &&
                   (Upper(line[i + 1]) == 'T' || Upper(line[i + 1]) == 'F')) {
            // This branch must come before the single-character switch, which would split .T. into
            // Dot, Name and Dot. The text keeps the case as written.
            add(Upper(line[i + 1]) == 'T' ? TokenKind::True : TokenKind::False, start, std::string(line.substr(i, 3)));
            i += 3;
        } else if (IsNameStart(c)) {
            while (i < line.size() && IsNameChar(line[i])) ++i;
            add(TokenKind::Name, start, std::string(line.substr(start, i - start)));
        } else {
            TokenKind kind;
            switch (c) {
            case '=': kind = TokenKind::Equals; break;
            case '?': kind = TokenKind::Question; break;
            case '(': kind = TokenKind::Open; break;
            case ')': kind = TokenKind::Close; break;
            case ',': kind = TokenKind::Comma; break;
            case '+': kind = TokenKind::Plus; break;
            case '@': kind = TokenKind::At; break;
            case '.': kind = TokenKind::Dot; break;
            default:
                error = "column " + std::to_string(start + 1) + ": unexpected character '" + std::string(1, c) + "'";
                return false;
            }
            add(kind, start, std::string(1, c));
            ++i;
        }
    }
    // The column is one past the whole line, even when && ended the scan earlier.
    tokens.push_back({TokenKind::End, {}, line.size() + 1});
    return true;
}

}  // namespace tavhost
