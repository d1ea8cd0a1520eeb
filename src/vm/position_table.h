// The code-to-source table of a context in a compact form: entries as small differences to the
// one before, with every Group-th entry also kept whole in an index, so that a lookup searches
// the index and then reads at most one group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One entry of the code-to-source table.
struct tZORSourcePosition {
    int32_t CodePosition;
    int32_t SourcePosition;
};

namespace ZORPositionTable {
// Entries per group.
inline constexpr int32_t Group = 32;
// Bytes the table of these entries (sorted by code position) takes; a multiple of 4.
size_t EncodedSize(const std::vector<tZORSourcePosition>& entries);
// Writes the table into `into`, aligned as an int32_t, EncodedSize bytes long.
void Encode(const std::vector<tZORSourcePosition>& entries, unsigned char* into);
// The source position of the last entry at or before a code position (the first entry's for
// a code position before it); -1 for a table without entries.
int32_t SourcePositionAt(const unsigned char* table, int32_t codePosition);
} // namespace ZORPositionTable
