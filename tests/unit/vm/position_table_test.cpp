// The compact code-to-source table answers every lookup as a search of the plain entries does.
#include "vm/position_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {
// The answer of the plain table: the last entry at or before the code position, else the first.
int32_t PlainLookup(const std::vector<tZORSourcePosition>& entries, int32_t codePosition) {
    if (entries.empty()) return -1;
    const auto after = std::upper_bound(
        entries.begin(), entries.end(), codePosition,
        [](int32_t code, const tZORSourcePosition& entry) { return code < entry.CodePosition; });
    return after == entries.begin() ? entries.front().SourcePosition : (after - 1)->SourcePosition;
}

std::vector<int32_t> Lookups(const std::vector<tZORSourcePosition>& entries, int32_t from,
                             int32_t to, bool compact) {
    std::vector<unsigned char> table(ZORPositionTable::EncodedSize(entries) + 4);
    ZORPositionTable::Encode(entries, table.data());
    std::vector<int32_t> answers;
    for (int32_t code = from; code <= to; ++code)
        answers.push_back(compact ? ZORPositionTable::SourcePositionAt(table.data(), code)
                                  : PlainLookup(entries, code));
    return answers;
}
} // namespace

TEST(PositionTable, AnswersAsThePlainTable) {
    std::vector<tZORSourcePosition> many;
    // Groups of entries over several groups: steps forward and back in the source, entries at
    // the same code position (the last one counts), a long jump in both.
    for (int32_t i = 0; i < 3 * ZORPositionTable::Group + 5; ++i)
        many.push_back({i * 3 + (i % 7 == 0 ? 0 : 1), (i % 5) * 1000 - i + (i == 40 ? 900000 : 0)});
    many.push_back({many.back().CodePosition, 7});
    many.push_back({many.back().CodePosition + 100000, 0});
    const std::vector<std::vector<tZORSourcePosition>> cases = {
        {}, {{0, 5}}, {{4, 9}, {4, 2}, {8, 0}}, {{0, INT32_MAX}, {2, 0}, {3, INT32_MAX}}, many,
    };
    for (const auto& entries : cases) {
        const int32_t last = entries.empty() ? 3 : entries.back().CodePosition + 2;
        EXPECT_EQ(Lookups(entries, -1, last, true), Lookups(entries, -1, last, false))
            << entries.size() << " entries";
    }
}

TEST(PositionTable, TakesAFewBytesAnEntry) {
    std::vector<tZORSourcePosition> entries;
    for (int32_t i = 0; i < 1000; ++i)
        entries.push_back({i * 4, 100000 + i * 20});
    EXPECT_LT(ZORPositionTable::EncodedSize(entries), 3 * entries.size());
}
