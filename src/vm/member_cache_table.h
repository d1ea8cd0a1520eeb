// The member-lookup caches of a context's code: two for each member instruction, none for the
// other words. They count towards the memory cap.
#pragma once

#include "objects/member_table.h"
#include "values/memory_meter.h"

#include <zor2/assertions.h>

#include <cstdint>
#include <vector>

class tZORMemberCacheTable {
public:
    // Code words per entry of the position index.
    static constexpr uint32_t Stride = 4;

    // Gives each member instruction of the code its caches; the walk stops where the code stops
    // being valid, as the execution form's does.
    void Build(const int32_t* code, int32_t size);
    // Cache n (0: the object asked first, 1: the global object after it) of the member
    // instruction at a code position.
    tZORMemberCache& At(int32_t position, int32_t n) {
        const uint32_t entry = static_cast<uint32_t>(position) / Stride; // positions are >= 0
        ZOR_ASSERT(position >= 0 && entry < FirstSlot_.size() && FirstSlot_[entry] >= 0 && n >= 0 &&
                       n < 2,
                   "a member cache belongs to a member instruction");
        return Slots_[static_cast<uint32_t>(FirstSlot_[entry] + n)];
    }

private:
    // Per Stride code words: the first slot of the member instruction starting there, or -1.
    tZORMeteredVector<int32_t> FirstSlot_;
    tZORMeteredVector<tZORMemberCache> Slots_;
};
