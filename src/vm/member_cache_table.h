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
    // Gives each member instruction of the code its caches; the walk stops where the code stops
    // being valid, as the execution form's does.
    void Build(const int32_t* code, int32_t size);
    // Cache n (0: the object asked first, 1: the global object after it) of the member
    // instruction at a code position.
    tZORMemberCache& At(int32_t position, int32_t n) {
        ZOR_ASSERT(position >= 0 && position < static_cast<int32_t>(FirstSlot_.size()) &&
                       FirstSlot_[position] >= 0 && n >= 0 && n < 2,
                   "a member cache belongs to a member instruction");
        return Slots_[FirstSlot_[position] + n];
    }

private:
    tZORMeteredVector<int32_t> FirstSlot_; // per code word: the instruction's first slot, or -1
    tZORMeteredVector<tZORMemberCache> Slots_;
};
