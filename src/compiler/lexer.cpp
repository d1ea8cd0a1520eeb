// The lexer: tokens, literal constants, embeddable strings, and the entry into directives.
#include "compiler/lexer.h"

#include "compiler/keyword_table.h"
#include "compiler/preprocessor.h"
#include "compiler/tokens.h"
#include "errors/script_errors.h"
#include "values/number_reader.h"
#include "values/string_map.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

bool IsQuote(char16_t c) {
    return c == u'"' || c == u'\'';
}

} // namespace

// Source_ is built from what PrepareText answers, so the text is rewritten before the cursor first
// looks at it.
tZORLexer::tZORLexer(iZORLexerHost& host, tZORScriptText& text, bool expressionMode,
                     bool wantResult)
    : Host_(host), Text_(text), ExpressionMode_(expressionMode), WantResult_(wantResult),
      Source_(PrepareText()) {}

tZORLexer::~tZORLexer() {
    RestoreText();
}

// Reading the text where it is spares a copy of a long script; running out of memory while
// noting the changes leaves the text as it was.
const char16_t* tZORLexer::PrepareText() {
    try {
        if (ExpressionMode_) {
            // The added ";" lets a bare expression end the way an expression statement does. It
            // goes in before the size is taken, so the loop below covers it too.
            Text_.Append(u';');
            AppendedSemicolon_ = true;
        } else if (std::u16string_view(Text_.Units(), Text_.Size()).starts_with(u"#!")) {
            // Two units replace two units, so offsets do not shift and the first line reads as a
            // line comment.
            Text_.Units()[0] = Text_.Units()[1] = u'/';
            MadeShebangComment_ = true;
        }
        const size_t size = Text_.Size();
        char16_t* const text = Text_.Units();
        for (size_t i = 0; i < size; ++i) {
            if (text[i] != u'\r') continue;
            // The position is noted before the unit is changed: if push_back runs out of memory,
            // this "\r" is still in place and RestoreText puts back the earlier ones.
            Returns_.push_back(static_cast<int32_t>(i));
            // The length stays the same: "a\r\nb" becomes "a", marker, "\n", "b", while a lone
            // "\r" becomes "\n". Either way one line end is left for the cursor to see.
            text[i] = i + 1 < size && text[i + 1] == u'\n' ? ZORLineMarker : u'\n';
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the text has to be restored here.
        RestoreText();
        throw;
    }
    return Text_.Units();
}

void tZORLexer::RestoreText() noexcept {
    char16_t* const text = Text_.Units();
    for (int32_t at : Returns_)
        text[static_cast<size_t>(at)] = u'\r';
    // Clearing the list and the flags makes a further call change nothing.
    Returns_.clear();
    if (MadeShebangComment_) text[0] = u'#', text[1] = u'!';
    if (AppendedSemicolon_) Text_.DropLast();
    MadeShebangComment_ = AppendedSemicolon_ = false;
}

void tZORLexer::Fail(const tZORStringRef& message) const {
    ZORThrowCompileError(message, nullptr, Source_.Offset());
}

// Indexes run on from FirstValue_, which starts at 1, so that 0 can mean "no value". With
// FirstValue_ at 5 and three values held, the new one gets 8.
int32_t tZORLexer::AddValue(tZORVariant value) {
    const int32_t index = NextValueIndex();
    Values_.push_back(std::move(value));
    return index;
}

// Queued tokens were given their values before the parser sees them, so the limit is lowered to
// the smallest index still in Pending_. With FirstValue_ 5, first 9 and a queued token holding 7,
// only values 5 and 6 go. FirstValue_ moves with each removal, which keeps the remaining indexes
// valid.
void tZORLexer::ForgetValuesBefore(int32_t first) {
    for (const tPendingToken& token : Pending_)
        if (token.Value != 0) first = std::min(first, token.Value);
    for (; FirstValue_ < first && !Values_.empty(); ++FirstValue_)
        Values_.pop_front();
}

void tZORLexer::QueueString(const std::u16string& text) {
    Queue(tkConstant, AddValue(tZORStringRef(text.data(), static_cast<int32_t>(text.size()))));
}

int32_t tZORLexer::NextToken(int32_t& valueIndex) {
    valueIndex = 0;
    if (Failed_) return tkEndOfText;
    try {
        return ProduceToken(valueIndex);
    } catch (const eZORError& error) {
        // Set before the host is called, so the stream stays ended whatever the reporter does. The
        // index is cleared as well, because a reader may have filled it before failing.
        Failed_ = true;
        valueIndex = 0;
        Host_.ReportError(error.GetMessageText());
        return tkEndOfText;
    }
}

int32_t tZORLexer::ProduceToken(int32_t& value) {
    if (FirstCall_) {
        FirstCall_ = false;
        if (ExpressionMode_ && WantResult_) return tkReturn;
    }
    // Queued tokens go out before more text is read, which keeps them in source order. ReadAgain
    // means that a step gave no token itself: it queued some, handled a directive or opened a
    // string, so the loop goes round again.
    for (;;) {
        if (!Pending_.empty()) {
            const tPendingToken token = Pending_.front();
            Pending_.pop_front();
            value = token.Value;
            return token.Code;
        }
        const int32_t code = Embeds_.empty() ? ReadToken(value) : AdvanceEmbed(value);
        if (code != ReadAgain) return code;
    }
}

// Moves the innermost embeddable string one step: opens it, reads a stretch of its text, or
// passes on one token of an embedded expression (its terminator becomes ")").
int32_t tZORLexer::AdvanceEmbed(int32_t& value) {
    const size_t index = Embeds_.size() - 1;
    switch (Embeds_[index].State) {
    // The parentheses make the whole string one operand. @"a&b;c" comes out as ( "a" + string ( b
    // ) + "c" ).
    case 0:
        Queue(tkLeftParenthesis);
        Embeds_[index].State = 1;
        return ReadAgain;
    case 1: ReadEmbedSegment(Embeds_[index]); return ReadAgain;
    default: break;
    }
    // Taken before the read because reading "}" already lowers the level. With a saved level of 2,
    // an inner "{" raises it to 3 and its "}" is read at 3, so it passes through as a token; the
    // "}" read at 2 ends the expression.
    const int32_t levelBefore = BracketLevel_;
    const int32_t code = ReadToken(value);
    tEmbed& embed = Embeds_[index]; // ReadToken may have opened a nested string
    if (code == embed.Terminator && levelBefore == embed.SavedBracketLevel) {
        // A closing "}" has no counted "{", since "${" was consumed as string text, so the level
        // it took away is given back.
        BracketLevel_ = embed.SavedBracketLevel;
        embed.State = 1;
        embed.NeedsPlus = true;
        Queue(tkRightParenthesis);
        return ReadAgain;
    }
    return code;
}

// Reads string text up to an embedded expression or the closing quote and queues the tokens
// that stand for it: ["+"] piece, then ["+"] string "(" before an expression, or ")" at the end.
void tZORLexer::ReadEmbedSegment(tEmbed& embed) {
    std::u16string text;
    const eStringEnd end = ReadStringText(embed.Quote, true, text);
    if (!text.empty()) {
        if (embed.NeedsPlus) Queue(tkPlus);
        QueueString(text);
        embed.NeedsPlus = true;
    }
    if (end == eStringEnd::Closed) {
        // A string with no pieces at all still needs an operand between its parentheses. After an
        // earlier piece an empty tail is dropped: @"&a;" gives ( string ( a ) ).
        if (text.empty() && !embed.NeedsPlus) QueueString(text);
        Queue(tkRightParenthesis);
        // embed refers to the element removed here, so it must not be touched afterwards.
        Embeds_.pop_back();
        return;
    }
    if (embed.NeedsPlus) Queue(tkPlus);
    Queue(tkString);
    Queue(tkLeftParenthesis);
    embed.State = 2;
    embed.SavedBracketLevel = BracketLevel_;
    embed.Terminator = end == eStringEnd::ExpressionToSemicolon ? tkSemicolon : tkRightBrace;
}

// Reads the text of a string literal after its opening quote, escapes decoded, through the
// closing quote and any literal in the same quotes that follows after blanks. An embeddable
// string stops instead at "&" or "${", which are consumed.
tZORLexer::eStringEnd tZORLexer::ReadStringText(char16_t quote, bool embeddable,
                                                std::u16string& text) {
    for (;;) {
        const char16_t c = Source_.Peek();
        // The text holds no NUL, so 0 means that it ended before the closing quote.
        if (c == 0) Fail(ZORFormatMessage(ZORStringParseError));
        if (c == quote) {
            Source_.Step();
            // The blanks stay consumed even when no further literal follows. When one does, the
            // loop carries on into the same buffer: "ab" "cd" gives abcd.
            Source_.SkipBlanks();
            if (Source_.Peek() != quote) return eStringEnd::Closed;
            Source_.Step();
        } else if (c == u'\\') {
            ReadEscape(text);
        } else if (embeddable && c == u'&') {
            Source_.Step();
            return eStringEnd::ExpressionToSemicolon;
        } else if (embeddable && c == u'$' && Source_.Peek(1) == u'{') {
            Source_.Step(2);
            return eStringEnd::ExpressionToBrace;
        } else {
            text += c;
            Source_.Step();
        }
    }
}

// At "\": one escape sequence. A code of 0 adds nothing, since strings cannot hold U+0000.
void tZORLexer::ReadEscape(std::u16string& text) {
    Source_.Step();
    const char16_t c = Source_.Peek();
    if (c == 0) Fail(ZORFormatMessage(ZORStringParseError));
    Source_.Step();
    char16_t code;
    switch (c) {
    case u'a': code = 7; break;
    case u'b': code = 8; break;
    case u'f': code = 12; break;
    case u'n': code = 10; break;
    case u'r': code = 13; break;
    case u't': code = 9; break;
    case u'v': code = 11; break;
    case u'x':
    case u'X':
        code = 0;
        // Takes at most four hex digits: \x41 is 4 * 16 + 1 = 65, the letter A. Without a digit
        // the code stays 0 and nothing is added.
        for (int i = 0; i < 4 && ZORHexDigitValue(Source_.Peek()) >= 0; ++i) {
            code = static_cast<char16_t>(code * 16 + ZORHexDigitValue(Source_.Peek()));
            Source_.Step();
        }
        break;
    case u'0':
        code = 0;
        // Octal digits are taken for as long as they last: \0101 gives 65. A plain \0 adds
        // nothing.
        while (Source_.Peek() >= u'0' && Source_.Peek() <= u'7') {
            code = static_cast<char16_t>(code * 8 + (Source_.Peek() - u'0'));
            Source_.Step();
        }
        break;
    // Any other character stands for itself, which is how an escaped quote or backslash gets into
    // the text.
    default: code = c; break;
    }
    if (code != 0) text += code;
}

// One token of the ordinary text, after blanks and comments.
int32_t tZORLexer::ReadToken(int32_t& value) {
    // Comes before blanks are skipped and TokenStart_ is set, because ReadRegExp goes back to the
    // start of the token read last.
    if (RegExpRequested_) {
        RegExpRequested_ = false;
        return ReadRegExp(value);
    }
    Source_.SkipBlanksAndComments();
    TokenStart_ = Source_.Offset();
    const char16_t c = Source_.Peek();
    // Each look-ahead is made only if the one before it found a character, so none reaches past
    // the end of the text.
    const char16_t c1 = c ? Source_.Peek(1) : 0;
    const char16_t c2 = c1 ? Source_.Peek(2) : 0;
    const char16_t c3 = c2 ? Source_.Peek(3) : 0;
    auto take = [this](int length, int32_t code) {
        Source_.Step(length);
        return code;
    };
    switch (c) {
    case 0:
        // Directives keep PpDepth_ up to date through ZORHandleDirective; the text may end only
        // when it is back at 0.
        if (PpDepth_ != 0) Fail(ZORFormatMessage(ZORPPError));
        return tkEndOfText;
    case u'!':
        if (c1 == u'=') return c2 == u'=' ? take(3, tkStrictNotEqual) : take(2, tkNotEqual);
        return take(1, tkNot);
    case u'%': return c1 == u'=' ? take(2, tkModuloAssign) : take(1, tkModulo);
    case u'&':
        if (c1 == u'&') return c2 == u'=' ? take(3, tkLogicalAndAssign) : take(2, tkLogicalAnd);
        return c1 == u'=' ? take(2, tkBitAndAssign) : take(1, tkBitAnd);
    case u'*': return c1 == u'=' ? take(2, tkMultiplyAssign) : take(1, tkMultiply);
    case u'+':
        if (c1 == u'+') return take(2, tkIncrement);
        return c1 == u'=' ? take(2, tkAddAssign) : take(1, tkPlus);
    case u'-':
        if (c1 == u'=') return take(2, tkSubtractAssign);
        return c1 == u'-' ? take(2, tkDecrement) : take(1, tkMinus);
    case u'=':
        if (c1 == u'=') return c2 == u'=' ? take(3, tkStrictEqual) : take(2, tkEqual);
        // "=>" yields the same token as ",", so the parser cannot tell the two apart.
        return c1 == u'>' ? take(2, tkComma) : take(1, tkAssign);
    case u'^': return c1 == u'=' ? take(2, tkBitXorAssign) : take(1, tkBitXor);
    case u'|':
        if (c1 == u'|') return c2 == u'=' ? take(3, tkLogicalOrAssign) : take(2, tkLogicalOr);
        return c1 == u'=' ? take(2, tkBitOrAssign) : take(1, tkBitOr);
    case u'\\': return c1 == u'=' ? take(2, tkIntegerDivideAssign) : take(1, tkIntegerDivide);
    case u'<':
        // Longer operators are tried before their prefixes. "a<->b" holds one swap token, but
        // "a<-b" fails the test for ">" and falls through to "<", leaving "-" for the next call.
        if (c1 == u'<' && c2 == u'=') return take(3, tkShiftLeftAssign);
        if (c1 == u'-' && c2 == u'>') return take(3, tkSwap);
        if (c1 == u'=') return take(2, tkLessEqual);
        if (c1 == u'<') return take(2, tkShiftLeft);
        if (c1 == u'%') return ReadOctet(value);
        return take(1, tkLess);
    case u'>':
        if (c1 == u'>' && c2 == u'>')
            return c3 == u'=' ? take(4, tkUnsignedShiftRightAssign) : take(3, tkUnsignedShiftRight);
        if (c1 == u'>') return c2 == u'=' ? take(3, tkShiftRightAssign) : take(2, tkShiftRight);
        return c1 == u'=' ? take(2, tkGreaterEqual) : take(1, tkGreater);
    case u'/': return c1 == u'=' ? take(2, tkDivideAssign) : take(1, tkDivide);
    case u'.':
        // ".5" is a number and "..." one token, while ".." comes out as two separate dots.
        if (ZORIsDigit(c1)) return ReadNumber(value);
        return (c1 == u'.' && c2 == u'.') ? take(3, tkOmit) : take(1, tkDot);
    // One counter serves all three kinds of bracket. AdvanceEmbed needs it to find the end of an
    // embedded expression; whether the kinds match is not checked here.
    case u'(': ++BracketLevel_; return take(1, tkLeftParenthesis);
    case u'[': ++BracketLevel_; return take(1, tkLeftBracket);
    case u'{': ++BracketLevel_; return take(1, tkLeftBrace);
    case u')': --BracketLevel_; return take(1, tkRightParenthesis);
    case u']': --BracketLevel_; return take(1, tkRightBracket);
    case u'}': --BracketLevel_; return take(1, tkRightBrace);
    case u'?': return take(1, tkQuestion);
    case u':': return take(1, tkColon);
    case u';': return take(1, tkSemicolon);
    case u',': return take(1, tkComma);
    case u'~': return take(1, tkBitNot);
    case u'#': return take(1, tkSharp);
    case u'$': return take(1, tkDollar);
    case u'"':
    case u'\'': {
        Source_.Step();
        std::u16string text;
        ReadStringText(c, false, text);
        value = AddValue(tZORStringRef(text.data(), static_cast<int32_t>(text.size())));
        return tkConstant;
    }
    case u'@': return ReadAtSign();
    default: break;
    }
    if (ZORIsDigit(c)) return ReadNumber(value);
    return ReadIdentifier(value);
}

// At "@": a directive (no token; the caller reads on), or the start of an embeddable string.
int32_t tZORLexer::ReadAtSign() {
    Source_.Step();
    if (ZORHandleDirective(Source_, PpDepth_, Host_)) return ReadAgain;
    Source_.SkipBlanks();
    const char16_t quote = Source_.Peek();
    if (!IsQuote(quote)) Fail(ZORFormatMessage(ZORInvalidChar, {tZORStringRef(u"@")}));
    Source_.Step();
    // Nothing is read from the string yet. ProduceToken finds the new entry on its next round and
    // hands it to AdvanceEmbed, also when this "@" stood inside another string's expression.
    Embeds_.push_back({0, 0, 0, quote, false});
    return ReadAgain;
}

int32_t tZORLexer::ReadIdentifier(int32_t& value) {
    const char16_t first = Source_.Peek();
    if (!ZORIsIdentifierStart(first)) {
        const char16_t shown[] = {first, 0};
        Fail(ZORFormatMessage(ZORInvalidChar, {tZORStringRef(shown)}));
    }
    // Most names lie in the text as they are; a line marker inside one is dropped from it.
    const char16_t* const start = Source_.Raw();
    const char16_t* end = start;
    while (*end != ZORLineMarker && ZORIsIdentifierPart(*end))
        ++end;
    std::u16string spelled;
    std::u16string_view name(start, static_cast<size_t>(end - start));
    Source_.Step(static_cast<int>(end - start));
    // The rest is read through the cursor, which does not show markers. The view is then moved to
    // spelled, which is declared outside this block so that it lives as long as name does.
    if (*end == ZORLineMarker) {
        spelled = name;
        while (ZORIsIdentifierPart(Source_.Peek())) {
            spelled += Source_.Peek();
            Source_.Step();
        }
        name = spelled;
    }
    const bool suppressed = KeywordSuppressed_;
    // Cleared whatever the name turns out to be, so a suppression covers one identifier only.
    KeywordSuppressed_ = false;
    switch (const int32_t keyword = suppressed ? 0 : ZORFindKeyword(name)) {
    case 0: break;
    // Words that stand for values become constants here, true and false as the integers 1 and 0,
    // so they reach the parser as tkConstant.
    case tkFalse: value = AddValue(tZORVariant(int64_t{0})); return tkConstant;
    case tkTrue: value = AddValue(tZORVariant(int64_t{1})); return tkConstant;
    case tkNull:
        // The cast selects the object form of the variant: null is an object value with no object
        // in it.
        value = AddValue(tZORVariant(static_cast<iZORDispatch2*>(nullptr)));
        return tkConstant;
    case tkNaN:
        value = AddValue(tZORVariant(std::numeric_limits<double>::quiet_NaN()));
        return tkConstant;
    case tkInfinity:
        value = AddValue(tZORVariant(std::numeric_limits<double>::infinity()));
        return tkConstant;
    default: return keyword;
    }
    // A name is written many times in a text: its occurrences share one block.
    value =
        AddValue(ZORInternString(tZORStringRef(name.data(), static_cast<int32_t>(name.size()))));
    return tkIdentifier;
}

int32_t tZORLexer::ReadNumber(int32_t& value) {
    tZORVariant number;
    const char16_t* p = Source_.Raw();
    // Parsing works on a copy of the raw pointer, so on failure the cursor still stands at the
    // number and the error carries that offset.
    if (!ParseNumberText(p, number)) Fail(ZORFormatMessage(ZORNumberError));
    Source_.Raw() = p;
    // Setting the raw pointer bypasses Step, so a marker right behind the number has to be passed
    // here.
    Source_.SkipMarkers();
    value = AddValue(std::move(number));
    return tkConstant;
}

// Rereads the last "/" or "/=" token as "/pattern/flags"; the value is "//" flags "/" pattern.
int32_t tZORLexer::ReadRegExp(int32_t& value) {
    Source_.MoveTo(TokenStart_);
    // Only the "/" is passed, so the "=" of a "/=" token returns to the pattern: /=a/g gives
    // "//g/=a".
    Source_.Step();
    std::u16string pattern;
    for (;;) {
        const char16_t c = Source_.Peek();
        if (c == 0) Fail(ZORFormatMessage(ZORStringParseError));
        Source_.Step();
        if (c == u'/') break;
        pattern += c;
        // A backslash and the character after it are kept as a pair, so "\/" does not end the
        // pattern.
        if (c == u'\\') {
            if (Source_.AtEnd()) Fail(ZORFormatMessage(ZORStringParseError));
            pattern += Source_.Peek();
            Source_.Step();
        }
    }
    std::u16string text = u"//";
    // Any run of lower-case letters is taken as flags; their meaning is not checked here.
    while (Source_.Peek() >= u'a' && Source_.Peek() <= u'z') {
        text += Source_.Peek();
        Source_.Step();
    }
    text += u'/';
    text += pattern;
    value = AddValue(tZORStringRef(text.data(), static_cast<int32_t>(text.size())));
    return tkRegExp;
}

// "<% hex pairs %>": comments are skipped, other characters ignored; "," or "%>" after a
// single digit makes that digit a byte by itself.
int32_t tZORLexer::ReadOctet(int32_t& value) {
    Source_.Step(2);
    std::vector<uint8_t> bytes;
    // Holds the first digit of a pair, or -1 when none is waiting. Blanks do not end a pair: "1 2"
    // gives the single byte 0x12, but "1,2" gives 0x01 and 0x02.
    int pending = -1;
    try {
        for (;;) {
            while (Source_.SkipComment()) {
            }
            const char16_t c = Source_.Peek();
            if (c == 0) Fail(ZORFormatMessage(ZORStringParseError));
            if (c == u'%' && Source_.Peek(1) == u'>') {
                Source_.Step(2);
                break;
            }
            const int digit = ZORHexDigitValue(c);
            if (digit >= 0) {
                if (pending < 0) {
                    pending = digit;
                } else {
                    bytes.push_back(static_cast<uint8_t>(pending * 16 + digit));
                    pending = -1;
                }
            } else if (c == u',' && pending >= 0) {
                bytes.push_back(static_cast<uint8_t>(pending));
                pending = -1;
            }
            Source_.Step();
        }
        if (pending >= 0) bytes.push_back(static_cast<uint8_t>(pending));
    } catch (const std::bad_alloc&) {
        // Turned into a compile error so that NextToken reports it like any other.
        Fail(ZORFormatMessage(ZORInsufficientMem));
    }
    value = AddValue(tZORVariant(bytes.data(), static_cast<int32_t>(bytes.size())));
    return tkConstant;
}
