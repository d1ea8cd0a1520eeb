// The reserved words, as a sorted table built at compile time from the token table.
#include "compiler/keyword_table.h"

#include "compiler/tokens.h"

#include <algorithm>
#include <array>

namespace {

struct tKeyword {
    std::string_view Text;
    int32_t Code;
};

constexpr std::array<tKeyword, ZORKeywordCount> SortedKeywords() {
#define ZOR_KEYWORD_ENTRY(code, name, text) tKeyword{text, code},
#define ZOR_NOT_KEYWORD(code, name, text)
    // Only the token table's second macro argument emits entries; the other three expand to
    // nothing. More entries than ZORKeywordCount would fail to compile.
    std::array<tKeyword, ZORKeywordCount> table{
        {ZOR_TOKEN_TABLE(ZOR_NOT_KEYWORD, ZOR_KEYWORD_ENTRY, ZOR_NOT_KEYWORD, ZOR_NOT_KEYWORD)}};
#undef ZOR_KEYWORD_ENTRY
#undef ZOR_NOT_KEYWORD
    // This order must agree with Compare, since the binary search in ZORFindKeyword relies on it.
    std::sort(table.begin(), table.end(),
              [](const tKeyword& a, const tKeyword& b) { return a.Text < b.Text; });
    return table;
}

constexpr std::array<tKeyword, ZORKeywordCount> Keywords = SortedKeywords();

// Orders a reserved word (ASCII) against a name of wide characters.
int Compare(std::string_view keyword, std::u16string_view name) {
    const size_t n = std::min(keyword.size(), name.size());
    for (size_t i = 0; i < n; ++i) {
        // Going through unsigned char avoids sign extension when widening, and matches how
        // string_view ordered the table.
        const char16_t k = static_cast<unsigned char>(keyword[i]);
        if (k != name[i]) return k < name[i] ? -1 : 1;
    }
    // With a shared prefix the shorter string sorts first: "do" against "done" gives -1.
    return keyword.size() == name.size() ? 0 : (keyword.size() < name.size() ? -1 : 1);
}

} // namespace

int32_t ZORFindKeyword(std::u16string_view name) {
    const auto it = std::lower_bound(
        Keywords.begin(), Keywords.end(), name,
        [](const tKeyword& k, std::u16string_view n) { return Compare(k.Text, n) < 0; });
    // lower_bound yields the first entry not less than name, possibly a different word or the end,
    // so equality is checked; 0 means no match.
    return (it != Keywords.end() && Compare(it->Text, name) == 0) ? it->Code : 0;
}
