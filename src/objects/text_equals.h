// Comparing NUL-terminated wide texts, a null pointer being the empty text.
#pragma once

#include <string_view>

inline bool ZORTextEquals(const char16_t* a, const char16_t* b) {
    return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
}
