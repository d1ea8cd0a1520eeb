// A read position in prepared script text, and the character classes the lexers share.
#pragma once

#include <cstdint>

// Stands for a "\r" of a "\r\n" pair once line endings are normalised; invisible to the lexer.
inline constexpr char16_t ZORLineMarker = 0xFFFF;

// The runtime's space test for characters below 256.
inline bool ZORIsBlank(char16_t c) {
    return c == u' ' || (c >= 9 && c <= 13);
}
inline bool ZORIsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
inline bool ZORIsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
inline int ZORHexDigitValue(char16_t c) {
    if (ZORIsDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}
inline bool ZORIsIdentifierStart(char16_t c) {
    return ZORIsAsciiLetter(c) || c == u'_' || c >= 0x100;
}
inline bool ZORIsIdentifierPart(char16_t c) {
    return ZORIsIdentifierStart(c) || ZORIsDigit(c);
}

// A cursor over NUL-terminated text that never rests on a line marker: every step skips the
// markers that follow. Peek(k) may look past the cursor only while no earlier peek saw the NUL.
class tZORSourceCursor {
public:
    explicit tZORSourceCursor(const char16_t* text) : Start_(text), Here_(text) { SkipMarkers(); }

    char16_t Peek(int k = 0) const { return Here_[k]; }
    bool AtEnd() const { return *Here_ == 0; }
    bool LooksAt(const char16_t* word) const {
        for (int k = 0; word[k]; ++k)
            if (Here_[k] != word[k]) return false;
        return true;
    }
    void Step(int n = 1) {
        Here_ += n;
        SkipMarkers();
    }
    int32_t Offset() const { return static_cast<int32_t>(Here_ - Start_); }
    void MoveTo(int32_t offset) {
        Here_ = Start_ + offset;
        SkipMarkers();
    }
    // For readers that advance a raw pointer themselves (the number reader).
    const char16_t*& Raw() { return Here_; }
    void SkipMarkers() {
        while (*Here_ == ZORLineMarker)
            ++Here_;
    }

    void SkipBlanks() {
        while (ZORIsBlank(*Here_) || *Here_ == ZORLineMarker)
            ++Here_;
    }
    // At "//" or "/*": skips the comment (block comments nest) and answers true; else false.
    // A block comment that reaches the end of the text raises ZORUnclosedComment.
    bool SkipComment();
    // Blanks and comments, in any order, until something else.
    void SkipBlanksAndComments() {
        do
            SkipBlanks();
        while (SkipComment());
    }

private:
    const char16_t* Start_;
    const char16_t* Here_;
};
