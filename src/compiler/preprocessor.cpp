// Conditional compilation: directive recognition, false-section skipping, expression evaluation.
#include "compiler/preprocessor.h"

#include "compiler/compile_variables.h"
#include "compiler/lexer_host.h"
#include "compiler/source_cursor.h"
#include "errors/script_errors.h"
#include "values/number_reader.h"

#include <zor2/variant.h>

namespace {

// Longest first, so "==" is found before "=".
constexpr std::u16string_view Operators[] = {u"==", u"!=", u"||", u"&&", u"<=", u">=", u"(",
                                             u")",  u",",  u"=",  u"!",  u"|",  u"^",  u"&",
                                             u"<",  u">",  u"+",  u"-",  u"*",  u"/",  u"%"};

// Binding level of a two-operand operator (1 loosest); 0 for anything else. "=" (level 7) is
// handled with the name before it.
int BinaryLevel(std::u16string_view op) {
    // An operator missing from this table gets 0 and so ends the running Expression. That is how
    // the ")" of a group stays in place for Unary to check.
    if (op == u",") return 1;
    if (op == u"||") return 2;
    if (op == u"&&") return 3;
    if (op == u"|") return 4;
    if (op == u"^") return 5;
    if (op == u"&") return 6;
    if (op == u"==" || op == u"!=") return 8;
    if (op == u"<" || op == u">" || op == u"<=" || op == u">=") return 9;
    if (op == u"+" || op == u"-") return 10;
    if (op == u"*" || op == u"/" || op == u"%") return 11;
    return 0;
}
// No operator in BinaryLevel has this level, so a value read from here up takes in "==" and
// tighter and stops at "&", "|" or ",". "a = 4 & 1" stores 4 in a, and the whole expression is
// then 4 & 1, which is 0.
constexpr int AssignmentLevel = 7;

// Deep enough for any hand-written condition, shallow enough for the native stack.
constexpr int MaximumNesting = 1000;

} // namespace

// Throws without a source position, unlike FailAt, which adds the cursor's offset.
void tZORPreprocessor::Fail() {
    ZORThrowError(ZORPPError);
}

// Splits the text into Tokens_ and closes it with an End token. Evaluation never steps past End:
// Unary fails on it and Expression stops at it, so Tokens_[Next_] stays in range. Line markers are
// dropped first, so a condition may run over several lines.
void tZORPreprocessor::Tokenize(std::u16string_view text) {
    std::u16string copy;
    for (char16_t c : text)
        if (c != ZORLineMarker) copy += c;
    const char16_t* p = copy.c_str();
    const char16_t* const end = p + copy.size();
    for (;;) {
        // Only characters below 0x100 are tested as blanks; a higher one must start an identifier
        // or the text is refused.
        while (*p && *p < 0x100 && ZORIsBlank(*p))
            ++p;
        if (!*p) break;
        // A sign is never part of the number: "-5" becomes the operator "-" and the number 5,
        // which Unary joins.
        if (ZORIsDigit(*p)) {
            tZORVariant number;
            if (!ParseNumberText(p, number)) Fail();
            Tokens_.push_back(
                {eTokenKind::Number, {}, static_cast<int32_t>(number.ToInteger()), {}});
        } else if (ZORIsIdentifierStart(*p)) {
            const char16_t* start = p;
            while (ZORIsIdentifierPart(*p))
                ++p;
            Tokens_.push_back({eTokenKind::Name, {}, 0, std::u16string(start, p)});
        } else {
            const std::u16string_view rest(p, end - p);
            const std::u16string_view* op = nullptr;
            for (const std::u16string_view& candidate : Operators) {
                if (rest.starts_with(candidate)) {
                    op = &candidate;
                    break;
                }
            }
            if (!op) Fail();
            Tokens_.push_back({eTokenKind::Operator, *op, 0, {}});
            p += op->size();
        }
    }
    Tokens_.push_back({eTokenKind::End, {}, 0, {}});
}

bool tZORPreprocessor::At(const char16_t* op) const {
    return Tokens_[Next_].Kind == eTokenKind::Operator && Tokens_[Next_].Operator == op;
}

int32_t tZORPreprocessor::EvaluateCondition(std::u16string_view text) {
    Tokens_.clear();
    Next_ = 0;
    Depth_ = 0;
    Tokenize(text);
    const int32_t value = Expression(1);
    // An expression that ends early leaves tokens behind: "1 2" stops before the 2, and "3 = 4"
    // stops at "=", which is accepted only right after a name.
    if (Tokens_[Next_].Kind != eTokenKind::End) Fail();
    return value;
}

// Operators of at least minimumLevel, left-associative; values wrap at 32 bits.
int32_t tZORPreprocessor::Expression(int minimumLevel) {
    // Expression and Unary both count here, so one pair of parentheses costs two levels. The count
    // is not lowered when Fail throws; EvaluateCondition sets it back to 0.
    if (++Depth_ > MaximumNesting) Fail();
    uint32_t left = static_cast<uint32_t>(Unary());
    for (;;) {
        const tToken& token = Tokens_[Next_];
        const int level = token.Kind == eTokenKind::Operator ? BinaryLevel(token.Operator) : 0;
        if (level == 0 || level < minimumLevel) break;
        const std::u16string_view op = token.Operator;
        ++Next_;
        // Asking for level + 1 groups equal operators to the left: in "8 - 3 - 2" the first right
        // operand is just 3, giving 5 and then 3. In "2 + 3 * 4" it takes in "3 * 4". The right
        // side is evaluated before the operator is looked at, so "||" and "&&" do not
        // short-circuit: "0 && (a = 1)" still sets a.
        const uint32_t right = static_cast<uint32_t>(Expression(level + 1));
        // Signed copies serve comparison and division, where the sign matters. The other
        // arithmetic stays unsigned because signed overflow is undefined in C++: 2147483647 + 1
        // wraps to -2147483648.
        const int32_t l = static_cast<int32_t>(left), r = static_cast<int32_t>(right);
        if (op == u",")
            left = right;
        else if (op == u"||")
            left = (l || r) ? 1 : 0;
        else if (op == u"&&")
            left = (l && r) ? 1 : 0;
        else if (op == u"|")
            left |= right;
        else if (op == u"^")
            left ^= right;
        else if (op == u"&")
            left &= right;
        else if (op == u"==")
            left = l == r;
        else if (op == u"!=")
            left = l != r;
        else if (op == u"<")
            left = l < r;
        else if (op == u">")
            left = l > r;
        else if (op == u"<=")
            left = l <= r;
        else if (op == u">=")
            left = l >= r;
        else if (op == u"+")
            left += right;
        else if (op == u"-")
            left -= right;
        else if (op == u"*")
            left *= right;
        else {
            // Only "/" and "%" get here. The zero test must precede both, since dividing by zero
            // is undefined.
            if (r == 0) Fail();
            // INT32_MIN / -1 overflows: it wraps to INT32_MIN, and its remainder is 0.
            if (r == -1)
                left = op == u"/" ? 0u - left : 0u;
            else
                left = static_cast<uint32_t>(op == u"/" ? l / r : l % r);
        }
    }
    --Depth_;
    return static_cast<int32_t>(left);
}

// "!" "+" "-" operands, "(" expression ")", numbers, names and "name = expression".
int32_t tZORPreprocessor::Unary() {
    if (++Depth_ > MaximumNesting) Fail();
    const tToken& token = Tokens_[Next_];
    int32_t value = 0;
    switch (token.Kind) {
    case eTokenKind::Number:
        ++Next_;
        value = token.Number;
        break;
    case eTokenKind::Name:
        ++Next_;
        // The End token guarantees there is a token to look at after the name. An assignment takes
        // effect at once and yields its value, so "a = 2, a + 1" gives 3.
        if (At(u"=")) {
            ++Next_;
            value = Expression(AssignmentLevel);
            Variables_.Set(token.Name, value);
        } else {
            value = Variables_.Get(token.Name);
        }
        break;
    case eTokenKind::Operator:
        ++Next_;
        // Prefix operators take a Unary operand, not an Expression, so "!a == b" compares !a with
        // b.
        if (token.Operator == u"!")
            value = Unary() == 0 ? 1 : 0;
        else if (token.Operator == u"+")
            value = Unary();
        else if (token.Operator == u"-")
            value = static_cast<int32_t>(0u - static_cast<uint32_t>(Unary()));
        else if (token.Operator == u"(") {
            // Starting again at level 1 lets a group hold any operator, the comma included.
            value = Expression(1);
            if (!At(u")")) Fail();
            ++Next_;
        } else {
            Fail();
        }
        break;
    // An operand is required here, so empty text and "1 +" both fail.
    case eTokenKind::End: Fail();
    }
    --Depth_;
    return value;
}

namespace {

[[noreturn]] void FailAt(const tZORSourceCursor& cursor) {
    ZORThrowCompileError(ZORFormatMessage(ZORPPError), nullptr, cursor.Offset());
}

// After a directive's keyword: blanks, "(", and the text up to the matching ")", which is
// consumed. The text comes back without its outer parentheses.
std::u16string ReadParenthesised(tZORSourceCursor& cursor) {
    // For "((a) | b)" the result is "(a) | b": inner parentheses are kept, and only the one that
    // brings depth to 0 is left out. Parentheses inside comments or strings count too.
    cursor.SkipBlanks();
    if (cursor.Peek() != u'(') FailAt(cursor);
    cursor.Step();
    std::u16string text;
    for (int depth = 1;;) {
        const char16_t c = cursor.Peek();
        if (c == 0) FailAt(cursor);
        cursor.Step();
        if (c == u'(') ++depth;
        if (c == u')' && --depth == 0) return text;
        text += c;
    }
}

// Skips a section whose "@if" was false, through its matching "@endif". Comments are skipped,
// so directives in them do not count; string literals are not recognised.
void SkipFalseSection(tZORSourceCursor& cursor, int32_t& ppDepth) {
    // With ppDepth 2 on entry, outer is 2 and the section runs at 3. A nested "@if" makes it 4,
    // its "@endif" 3, and the matching "@endif" brings it back to 2, which ends the skip with the
    // caller's depth unchanged.
    const int32_t outer = ppDepth++;
    for (;;) {
        if (cursor.AtEnd()) FailAt(cursor);
        if (cursor.SkipComment()) continue;
        const bool atSign = cursor.Peek() == u'@';
        cursor.Step();
        if (!atSign) continue;
        if (cursor.LooksAt(u"if")) {
            cursor.Step(2);
            // The condition is read past but not evaluated, so nested conditions and "@set" in a
            // skipped section change no variables.
            ReadParenthesised(cursor);
            ++ppDepth;
        } else if (cursor.LooksAt(u"set")) {
            cursor.Step(3);
            ReadParenthesised(cursor);
        } else if (cursor.LooksAt(u"endif")) {
            cursor.Step(5);
            if (--ppDepth == outer) {
                cursor.SkipBlanks();
                return;
            }
        }
    }
}

} // namespace

// Expects the cursor on the directive's keyword, after the "@". Answers false, with nothing
// consumed, when no directive is found there.
bool ZORHandleDirective(tZORSourceCursor& cursor, int32_t& ppDepth, iZORLexerHost& host) {
    if (cursor.LooksAt(u"set")) {
        host.MarkConditionalCompilation();
        cursor.Step(3);
        const std::u16string text = ReadParenthesised(cursor);
        tZORPreprocessor(host.CompileVariables()).EvaluateCondition(text);
        cursor.SkipBlanks();
        return true;
    }
    if (cursor.LooksAt(u"if")) {
        host.MarkConditionalCompilation();
        cursor.Step(2);
        const std::u16string text = ReadParenthesised(cursor);
        // A true section is not read here: the caller goes on through its text, and the raised
        // ppDepth is lowered when its "@endif" arrives.
        if (tZORPreprocessor(host.CompileVariables()).EvaluateCondition(text) != 0)
            ++ppDepth;
        else
            SkipFalseSection(cursor, ppDepth);
        return true;
    }
    if (cursor.LooksAt(u"endif")) {
        cursor.Step(5);
        // A negative depth means an "@endif" with no open "@if".
        if (--ppDepth < 0) FailAt(cursor);
        cursor.SkipBlanks();
        return true;
    }
    return false;
}
