// The parser: checks the token stream against the grammar and drives code generation as it reads.
#pragma once

#include "values/string_block.h"

#include <zor2/variant.h>

#include <cstdint>

class tZORCodeNode;
class tZORCodeBuilder;
class tZORLexer;
class tZORScriptBlock;

// Parses the block's text from the lexer; answers 0 when accepted, 1 when aborted (more than 20
// errors, or the text ended while recovering from one), 2 when nesting went past the bound.
// Errors are reported through the block's error reporter; errors of generation operations that
// are not reported there propagate as exceptions.
int32_t ZORParse(tZORScriptBlock& block, tZORLexer& lexer);

// Recursive descent over the grammar, one routine per production group. Tokens are fetched only
// when a decision needs them, so the lexer's position at every generation call, and its
// regular-expression and keyword switches, are what a one-token-lookahead parser would see.
// A syntax error unwinds to the innermost statement list, which skips past the next ";".
class tZORParser {
public:
    tZORParser(tZORScriptBlock& block, tZORLexer& lexer) : Block_(block), Lexer_(lexer) {}
    int32_t Parse();

    // Bound on nested constructs (parentheses, blocks, calls, prefix and right-associative
    // operator chains): deeper input is reported as "memory exhausted".
    static constexpr int32_t MaximumNesting = 1000;

private:
    struct tToken {
        int32_t Code;
        int32_t Value; // the lexer's value index
    };
    // Thrown at a syntax error (already reported) and caught by the innermost statement list.
    struct tSyntaxErrorUnwind {};
    // Thrown to end the parse with a result code.
    struct tParseEnd {
        int32_t Result;
    };
    // Counts one level of nesting for the lifetime of a parsing routine.
    class tNestingGuard {
    public:
        explicit tNestingGuard(tZORParser& parser);
        ~tNestingGuard() { --Parser_.Nesting_; }
        tNestingGuard(const tNestingGuard&) = delete;
        tNestingGuard& operator=(const tNestingGuard&) = delete;

    private:
        tZORParser& Parser_;
    };

    // ---- tokens ----
    int32_t Peek();
    tToken Take();
    void Consume() { Take(); }
    bool Accept(int32_t code);
    void Expect(int32_t code);
    tZORStringRef ExpectIdentifier();
    // Puts a taken token back in front of the ones not yet taken.
    void PushBack(tToken token);
    // Lets the lexer forget the values of the tokens already used.
    void ForgetTokenValues();
    const tZORVariant& ValueOf(const tToken& token) const;
    [[noreturn]] void SyntaxError();
    [[noreturn]] void OutOfStack();

    // ---- statements and definitions (parser.cpp) ----
    void StatementList(bool insideBlock);
    void SkipToSemicolon();
    void Statement();
    void Block();
    void ExpressionStatement();
    void IfStatement();
    void WhileStatement();
    void DoWhileStatement();
    void ForStatement();
    void VariableDeclaration();
    void SwitchStatement();
    void WithStatement();
    void TryStatement();
    void FunctionDefinition();
    void ParameterPart();
    void PropertyDefinition();
    void Setter();
    void Getter();
    void ClassDefinition();

    // ---- expressions (parser_expressions.cpp) ----
    tZORCodeBuilder& Builder() const;
    tZORCodeNode* Node(int32_t kind, tZORCodeNode* a, tZORCodeNode* b = nullptr);
    tZORCodeNode* Leaf(int32_t kind);
    tZORCodeNode* Constant(const tZORVariant& value);
    tZORCodeNode* Expression();
    tZORCodeNode* CommaExpression();
    tZORCodeNode* AssignExpression();
    tZORCodeNode* Conditional();
    tZORCodeNode* Binary(int minimumLevel);
    tZORCodeNode* Multiplicative();
    tZORCodeNode* Unary();
    tZORCodeNode* InContext();
    tZORCodeNode* Postfix(bool* endsWithCall);
    tZORCodeNode* CallArguments();
    tZORCodeNode* CallArgument();
    tZORCodeNode* Primary();
    tZORCodeNode* FunctionExpression();
    tZORCodeNode* ArrayLiteral();
    tZORCodeNode* DictionaryLiteral();
    void DictionaryElement();

    // ---- compile-time constant literals (parser_const_literals.cpp) ----
    tZORCodeNode* ConstLiteral();
    void ConstDictionaryElement();
    tZORVariant ConstValue();

    tZORScriptBlock& Block_;
    tZORLexer& Lexer_;
    tToken Ahead_[3]; // tokens read and not yet taken, the next one first
    int AheadCount_ = 0;
    int32_t Nesting_ = 0;
    // Set by a call argument for the first multiplicative level below it, which alone may end
    // with "*" ("f(x *)" spreads x).
    bool ArgumentStart_ = false;
};
