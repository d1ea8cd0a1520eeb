// Recognising member names that address array elements.
#include "library/array_index_name.h"

#include "values/text_format.h"

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

const char16_t* SkipBlanks(const char16_t* p) {
    while (IsBlank(*p))
        ++p;
    return p;
}

} // namespace

bool ZORIsIndexName(const char16_t* name, int32_t& index) {
    if (!name) return false;
    const char16_t* p = SkipBlanks(name);
    if (!*p) return false;
    const char16_t* plus = nullptr;
    if (*p == u'-' || *p == u'+') {
        if (*p == u'+') plus = p;
        p = SkipBlanks(p + 1);
    }
    if (!IsDigit(*p)) return false;
    // Takes digits and points in any mix, so "1.2.3" passes too; ".5" was already refused above.
    while (IsDigit(*p) || *p == u'.')
        ++p;
    if (*SkipBlanks(p)) return false;
    // For "+2" parsing starts at the "2", whereas "-1" is passed whole, sign included. `index` is
    // written only here, so a refused name leaves it unchanged.
    index = ParseDecimalInt(plus ? plus + 1 : name);
    return true;
}
