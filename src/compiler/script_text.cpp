// The text a script block keeps: its units while compiled, then one byte a unit when they fit.
#include "compiler/script_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

tZORScriptText::tZORScriptText(std::u16string_view text)
    : Size_(std::min(text.size(), text.find(u'\0'))) {
    Units_ = std::malloc((Size_ + 2) * sizeof(char16_t));
    if (!Units_) throw std::bad_alloc();
    char16_t* const units = static_cast<char16_t*>(Units_);
    std::memcpy(units, text.data(), Size_ * sizeof(char16_t));
    units[Size_] = u'\0';
}

tZORScriptText::tZORScriptText(tZORScriptText&& other) noexcept
    : Units_(std::exchange(other.Units_, nullptr)), Size_(std::exchange(other.Size_, 0)),
      Narrow_(std::exchange(other.Narrow_, false)),
      Appended_(std::exchange(other.Appended_, false)) {}

tZORScriptText& tZORScriptText::operator=(tZORScriptText&& other) noexcept {
    tZORScriptText held(std::move(other));
    std::swap(Units_, held.Units_);
    std::swap(Size_, held.Size_);
    std::swap(Narrow_, held.Narrow_);
    std::swap(Appended_, held.Appended_);
    return *this;
}

tZORScriptText::~tZORScriptText() {
    std::free(Units_);
}

void tZORScriptText::Append(char16_t unit) {
    ZOR_ASSERT(Units_ && !Narrow_ && !Appended_, "one unit is appended to a wide text");
    char16_t* const units = Units();
    units[Size_++] = unit;
    units[Size_] = u'\0';
    Appended_ = true;
}

void tZORScriptText::DropLast() {
    ZOR_ASSERT(Appended_, "the appended unit is dropped");
    Units()[--Size_] = u'\0';
    Appended_ = false;
}

// Each byte is written at or before the unit it comes from, which was read first; the units
// are taken a group at a time, so that the loops run on many at once.
void tZORScriptText::Narrow() noexcept {
    if (!Units_ || Narrow_) return;
    const char16_t* const units = Units();
    char16_t seen = 0;
    for (size_t i = 0; i < Size_; ++i)
        seen |= units[i];
    if (seen > 0xFF) return;
    char* const bytes = static_cast<char*>(Units_);
    constexpr size_t Group = 16;
    size_t i = 0;
    for (; i + Group <= Size_ + 1; i += Group) {
        char16_t group[Group];
        std::memcpy(group, units + i, sizeof group);
        char narrow[Group];
        for (size_t k = 0; k < Group; ++k)
            narrow[k] = static_cast<char>(group[k]);
        std::memcpy(bytes + i, narrow, sizeof narrow);
    }
    for (; i <= Size_; ++i)
        bytes[i] = static_cast<char>(units[i]);
    Narrow_ = true;
    if (void* const shrunk = std::realloc(Units_, Size_ + 1)) Units_ = shrunk;
}

std::u16string tZORScriptText::Line(size_t start) const {
    std::u16string line;
    for (size_t i = start; i < Size_; ++i) {
        const char16_t unit = At(i);
        if (unit == u'\r' || unit == u'\n') break;
        line += unit;
    }
    return line;
}
