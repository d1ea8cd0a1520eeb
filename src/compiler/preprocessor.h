// Conditional compilation: the "@set", "@if" and "@endif" directives and their integer expressions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class iZORLexerHost;
class tZORCompileVariables;
class tZORSourceCursor;

// Evaluates one directive expression over 32-bit integers: "," "||" "&&" "|" "^" "&" "="
// "== !=" "< > <= >=" "+ -" "* / %" and unary "! + -", loosest first. "name = value" stores into
// the variables; a name never set reads 0. Every failure raises ZORPPError.
class tZORPreprocessor {
public:
    explicit tZORPreprocessor(tZORCompileVariables& variables) : Variables_(variables) {}

    int32_t EvaluateCondition(std::u16string_view text);

private:
    enum class eTokenKind { Operator, Number, Name, End };
    struct tToken {
        eTokenKind Kind;
        std::u16string_view Operator; // for Operator
        int32_t Number;               // for Number
        std::u16string Name;          // for Name
    };

    void Tokenize(std::u16string_view text);
    int32_t Expression(int minimumLevel);
    int32_t Unary();
    bool At(const char16_t* op) const;
    [[noreturn]] static void Fail();

    tZORCompileVariables& Variables_;
    std::vector<tToken> Tokens_;
    size_t Next_ = 0;
    int Depth_ = 0;
};

// At the character after "@": handles "@set(...)", "@if(...)" and "@endif" and answers true,
// or answers false, the cursor unchanged, when no directive starts there. A false "@if" skips
// its section (nested sections included) up to the matching "@endif".
bool ZORHandleDirective(tZORSourceCursor& cursor, int32_t& ppDepth, iZORLexerHost& host);
