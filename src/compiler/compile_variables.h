// The engine's table of conditional-compilation variables: names with 32-bit integer values.
#pragma once

#include "values/string_block.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

// 64 hash buckets chosen by the low 6 bits of the name's BlockHash, plus a list of all entries
// ordered by last assignment, newest first. A new table holds "version" = 33,816,604.
class tZORCompileVariables {
public:
    tZORCompileVariables();
    tZORCompileVariables(const tZORCompileVariables&) = delete;
    tZORCompileVariables& operator=(const tZORCompileVariables&) = delete;

    // Stores the value; the name becomes the most recently assigned one.
    void Set(std::u16string_view name, int32_t value);
    // The stored value, or 0 for a name never set.
    int32_t Get(std::u16string_view name) const;
    int32_t Count() const { return static_cast<int32_t>(Entries_.size()); }
    // Every name, most recently assigned first.
    std::vector<tZORStringRef> NamesNewestFirst() const;

private:
    static constexpr uint32_t BucketCount = 64;

    struct tEntry {
        tZORStringRef Name;
        uint32_t Hash;
        int32_t Value;
        tEntry* NextInBucket;
        tEntry* Newer;
        tEntry* Older;
    };

    tEntry* Find(std::u16string_view name, uint32_t hash) const;
    void MoveToFront(tEntry* entry);

    std::deque<tEntry> Entries_; // stable addresses; entries are never removed
    std::array<tEntry*, BucketCount> Buckets_{};
    tEntry* Newest_ = nullptr;
};
