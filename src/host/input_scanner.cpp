// The prompt's scan of typed text for what is still open.
#include "input_scanner.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

tZORInputShape ZORScanInput(std::string_view text) {
    tZORInputShape shape;
    int depth = 0;          // open brackets, braces and parentheses
    int comments = 0;       // open block comments (they nest)
    char quote = 0;         // the open string's quote character
    bool octets = false;    // inside "<% %>"
    bool separated = false; // a ";" at depth 0 was seen, code after it not yet
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        const char next = i + 1 < size ? text[i + 1] : '\0';
        if (comments) {
            if (c == '/' && next == '*')
                ++comments, ++i;
            else if (c == '*' && next == '/')
                --comments, ++i;
        } else if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (octets) {
            if (c == '%' && next == '>') octets = false, ++i;
        } else if (c == '/' && next == '/') {
            while (i < size && text[i] != '\n')
                ++i;
        } else if (c == '/' && next == '*') {
            comments = 1;
            ++i;
        } else if (!IsBlank(c)) {
            if (separated && c != ';') shape.SeveralStatements = true;
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<' && next == '%')
                octets = true, ++i;
            else if (c == '(' || c == '[' || c == '{')
                ++depth;
            else if (c == ')' || c == ']' || c == '}')
                --depth;
            else if (c == ';' && depth == 0)
                separated = true;
        }
    }
    shape.Open = comments > 0 || quote != 0 || octets || depth > 0;
    return shape;
}
