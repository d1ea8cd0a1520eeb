// The lexer: turns prepared script text into tokens, literal values and embedded-string sequences.
#pragma once

#include "compiler/lexer_host.h"
#include "compiler/script_text.h"
#include "compiler/source_cursor.h"

#include <zor2/variant.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class tZORLexer {
public:
    // Reads the text (which holds no NUL) in place: while the lexer lives the text is in the
    // form it reads, an expression with a ";" appended, a script's leading "#!" made "//", and
    // every "\r" normalised (the "\r" of "\r\n" becomes the invisible marker); the lexer
    // gives it back as it was when it goes. With wantResult an expression starts with a
    // "return" token.
    tZORLexer(iZORLexerHost& host, tZORScriptText& text, bool expressionMode, bool wantResult);
    ~tZORLexer();
    tZORLexer(const tZORLexer&) = delete;
    tZORLexer& operator=(const tZORLexer&) = delete;

    // The next token's code (0 at the end of the text); valueIndex receives the index of its
    // value (0 for tokens without one). An error is handed to the host's reporter and ends the
    // token stream: this and every later call return 0.
    int32_t NextToken(int32_t& valueIndex);
    // The value of a constant, identifier or regular-expression token (void for index 0); lives
    // until it is forgotten.
    const tZORVariant& GetValue(int32_t index) const {
        return index == 0 ? NoValue_ : Values_[static_cast<size_t>(index - FirstValue_)];
    }
    // Forgets the values of the tokens before the value index `first` and of none still queued:
    // the parser gives them up once it holds no earlier token.
    void ForgetValuesBefore(int32_t first);
    // The value index the next value will have.
    int32_t NextValueIndex() const { return FirstValue_ + static_cast<int32_t>(Values_.size()); }
    // Offset of the cursor from the start of the prepared text: just behind the last token read.
    int32_t CurrentPosition() const { return Source_.Offset(); }
    // The next NextToken rereads the last "/" or "/=" token as a regular-expression literal.
    void RequestRegExp() { RegExpRequested_ = true; }
    // The next identifier is not looked up among the reserved words.
    void SuppressKeyword() { KeywordSuppressed_ = true; }

private:
    // An open embeddable string "@"...""; State: 0 not started, 1 in text, 2 in an expression.
    struct tEmbed {
        int State;
        int32_t SavedBracketLevel;
        int32_t Terminator;
        char16_t Quote;
        bool NeedsPlus;
    };
    struct tPendingToken {
        int32_t Code;
        int32_t Value;
    };
    enum class eStringEnd { Closed, ExpressionToSemicolon, ExpressionToBrace };

    static constexpr int32_t ReadAgain = -1; // a token reader that only queued tokens

    int32_t ProduceToken(int32_t& value);
    int32_t AdvanceEmbed(int32_t& value);
    void ReadEmbedSegment(tEmbed& embed);
    int32_t ReadToken(int32_t& value);
    int32_t ReadIdentifier(int32_t& value);
    int32_t ReadNumber(int32_t& value);
    int32_t ReadRegExp(int32_t& value);
    int32_t ReadOctet(int32_t& value);
    int32_t ReadAtSign();
    eStringEnd ReadStringText(char16_t quote, bool embeddable, std::u16string& text);
    void ReadEscape(std::u16string& text);
    int32_t AddValue(tZORVariant value);
    void Queue(int32_t code, int32_t value = 0) { Pending_.push_back({code, value}); }
    void QueueString(const std::u16string& text);
    [[noreturn]] void Fail(const tZORStringRef& message) const;

    // Puts the text in the form the lexer reads, noting what it changed, and answers it;
    // RestoreText undoes it.
    const char16_t* PrepareText();
    void RestoreText() noexcept;

    iZORLexerHost& Host_;
    tZORScriptText& Text_;
    std::vector<int32_t> Returns_; // where the text had a "\r"
    bool AppendedSemicolon_ = false;
    bool MadeShebangComment_ = false;
    bool ExpressionMode_;
    bool WantResult_;
    tZORSourceCursor Source_; // after the members PrepareText uses
    bool FirstCall_ = true;
    bool Failed_ = false;
    bool RegExpRequested_ = false;
    bool KeywordSuppressed_ = false;
    int32_t TokenStart_ = 0;
    int32_t BracketLevel_ = 0;
    int32_t PpDepth_ = 0;
    std::deque<tPendingToken> Pending_;
    std::vector<tEmbed> Embeds_;
    std::deque<tZORVariant> Values_; // stable references for GetValue
    int32_t FirstValue_ = 1;         // the value index of Values_.front()
    tZORVariant NoValue_;
};
