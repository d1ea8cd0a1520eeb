// A script's text as its block keeps it. While it is compiled, its UTF-16 code units, which the
// lexer reads and marks in place, with room for one unit more and a NUL after them. Once
// compiled, a text whose every unit fits in a byte (most scripts) keeps one byte a unit, shrunk
// where it lies, so that a long script's text takes half the room; the excerpts of errors read
// its lines either way.
#pragma once

#include <zor2/assertions.h>

#include <cstddef>
#include <string>
#include <string_view>

class tZORScriptText {
public:
    tZORScriptText() = default;
    // The text up to its first NUL. Throws std::bad_alloc.
    explicit tZORScriptText(std::u16string_view text);
    tZORScriptText(tZORScriptText&& other) noexcept;
    tZORScriptText& operator=(tZORScriptText&& other) noexcept;
    tZORScriptText(const tZORScriptText&) = delete;
    tZORScriptText& operator=(const tZORScriptText&) = delete;
    ~tZORScriptText();

    size_t Size() const { return Size_; }
    char16_t At(size_t i) const {
        return Narrow_ ? static_cast<unsigned char>(static_cast<const char*>(Units_)[i])
                       : static_cast<const char16_t*>(Units_)[i];
    }

    // ---- while wide ----
    // The units, NUL-terminated.
    char16_t* Units() const {
        ZOR_ASSERT(!Narrow_, "the text has its UTF-16 units");
        return static_cast<char16_t*>(Units_);
    }
    // Adds a unit in the room kept for one; DropLast takes the last unit away again.
    void Append(char16_t unit);
    void DropLast();

    // Keeps one byte a unit from now on, when every unit fits in one.
    void Narrow() noexcept;
    // The units from `start` up to the first "\r" or "\n" after it.
    std::u16string Line(size_t start) const;

private:
    void* Units_ = nullptr; // malloc'd, so that narrowing can shrink it where it is
    size_t Size_ = 0;
    bool Narrow_ = false;
    bool Appended_ = false; // the room for one unit more is taken
};
