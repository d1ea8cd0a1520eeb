// Writing and reading the compact code-to-source table.
#include "vm/position_table.h"

#include <algorithm>
#include <cstring>

// Layout: the entry count, then for each group its first entry and where its other entries'
// bytes start (three int32_t), then the bytes: per entry after a group's first, the growth of
// the code position and the change of the source position (zigzag), each in base-128 digits.
namespace {
// Three int32_t leave no padding, so the index is written and read in place right after the count.
// Offset means nothing for a group of one entry, which has no bytes.
struct tGroupStart {
    int32_t CodePosition;
    int32_t SourcePosition;
    int32_t Offset; // of its next entry's bytes, from the start of the bytes
};

// Rounds up, so a partly filled last group counts: 33 entries make 2 groups, and none make 0.
int32_t GroupCount(int32_t entries) {
    return (entries + ZORPositionTable::Group - 1) / ZORPositionTable::Group;
}

// Must agree with PutDigits byte for byte, since the table's size is worked out from it. Zero
// still takes one byte.
size_t DigitCount(uint64_t value) {
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// Low digits go first, and a set high bit says that more follow: 300 becomes 0xAC, 0x02.
unsigned char* PutDigits(uint64_t value, unsigned char* into) {
    while (value >= 0x80) {
        *into++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *into++ = static_cast<unsigned char>(value);
    return into;
}

// Moves `from` past the number. Nothing marks the end of the bytes, so callers must take no more
// numbers than were written.
uint64_t TakeDigits(const unsigned char*& from) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *from++;
        value |= uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return value;
    }
}

// Keeps small changes of either sign short: 0, -1, 1, -2 become 0, 1, 2, 3.
uint64_t Zigzag(int64_t change) {
    return (static_cast<uint64_t>(change) << 1) ^ static_cast<uint64_t>(change >> 63);
}

int64_t Unzigzag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// The bytes of entry i (not a group's first), after entry i - 1.
template <class F> void ForEachChange(const std::vector<tZORSourcePosition>& entries, F&& put) {
    for (size_t i = 1; i < entries.size(); ++i) {
        // A group's first entry stands whole in the index, so no bytes are made for it; with 32
        // per group, entry 33 is the first of its group to have some.
        if (i % ZORPositionTable::Group == 0) continue;
        // Sorted entries keep the code growth from being negative. The source position may go
        // back, and its difference is taken in 64 bits because it may not fit in 32.
        put(i, static_cast<uint64_t>(entries[i].CodePosition - entries[i - 1].CodePosition),
            Zigzag(int64_t{entries[i].SourcePosition} - entries[i - 1].SourcePosition));
    }
}

size_t HeadBytes(int32_t entries) {
    return sizeof(int32_t) + size_t(GroupCount(entries)) * sizeof(tGroupStart);
}
} // namespace

size_t ZORPositionTable::EncodedSize(const std::vector<tZORSourcePosition>& entries) {
    size_t bytes = 0;
    ForEachChange(entries, [&bytes](size_t, uint64_t code, uint64_t source) {
        bytes += DigitCount(code) + DigitCount(source);
    });
    const size_t total = HeadBytes(static_cast<int32_t>(entries.size())) + bytes;
    // Rounds up to a multiple of 4: 45 becomes 48, and 48 stays.
    return (total + 3) & ~size_t{3};
}

void ZORPositionTable::Encode(const std::vector<tZORSourcePosition>& entries, unsigned char* into) {
    const int32_t count = static_cast<int32_t>(entries.size());
    std::memcpy(into, &count, sizeof count);
    auto* const groups = reinterpret_cast<tGroupStart*>(into + sizeof count);
    unsigned char* const bytes = into + HeadBytes(count);
    unsigned char* at = bytes;
    for (int32_t g = 0; g < GroupCount(count); ++g) {
        const tZORSourcePosition& first = entries[size_t(g) * Group];
        groups[g] = {first.CodePosition, first.SourcePosition, 0};
    }
    ForEachChange(entries, [&](size_t i, uint64_t code, uint64_t source) {
        // The group's second entry is the first with bytes, so the offset is noted before they are
        // written.
        if (i % Group == 1) groups[i / Group].Offset = static_cast<int32_t>(at - bytes);
        // The inner call runs first, putting code before source, the order in which the lookup
        // takes them.
        at = PutDigits(source, PutDigits(code, at));
    });
    std::fill(at, into + EncodedSize(entries), 0);
}

int32_t ZORPositionTable::SourcePositionAt(const unsigned char* table, int32_t codePosition) {
    int32_t count;
    std::memcpy(&count, table, sizeof count);
    if (count == 0) return -1;
    const auto* const groups = reinterpret_cast<const tGroupStart*>(table + sizeof count);
    const tGroupStart* const end = groups + GroupCount(count);
    // Finds the first group starting beyond the position, so the one before it holds the answer:
    // with groups starting at 0, 100 and 250, position 120 leads to the one at 100.
    const tGroupStart* const after =
        std::upper_bound(groups, end, codePosition, [](int32_t code, const tGroupStart& group) {
            return code < group.CodePosition;
        });
    if (after == groups) return groups->SourcePosition;
    const tGroupStart& group = *(after - 1);
    const int32_t g = static_cast<int32_t>(&group - groups);
    // The last group may be short: of 33 entries, group 1 has just one, and the loop below reads
    // nothing.
    const int32_t inGroup = std::min(Group, count - g * Group);
    const unsigned char* from = table + HeadBytes(count) + group.Offset;
    int64_t code = group.CodePosition;
    int64_t source = group.SourcePosition;
    for (int32_t i = 1; i < inGroup; ++i) {
        const int64_t nextCode = code + static_cast<int64_t>(TakeDigits(from));
        const int64_t nextSource = source + Unzigzag(TakeDigits(from));
        // An entry exactly at the position is still accepted, so the last of several entries with
        // the same code position wins.
        if (nextCode > codePosition) break;
        code = nextCode;
        source = nextSource;
    }
    return static_cast<int32_t>(source);
}
