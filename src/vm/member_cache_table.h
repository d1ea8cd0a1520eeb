// The member-lookup caches of a context's code: two for each instruction whose handler uses
// them, none for the other words. They count towards the memory cap.
#pragma once

#include "objects/member_table.h"
#include "vm/instruction_set.h"

#include <zor2/assertions.h>

#include <cstdint>

// Whether the loop's handler of an opcode looks its member up through caches.
constexpr bool ZORUsesMemberCaches(int32_t opcode) {
    switch (opcode) {
    case opGPD:
    case opSPD:
    case opSPDE:
    case opSPDS:
    case opIncPD:
    case opDecPD:
    case opCallD:
    case opNewLiteral: return true;
    default: break;
    }
#define ZOR_FAMILY_MEMBER_D(familyBase, Name, ...) || opcode == op##Name##PD
    return false ZOR_BINARY_OPERATORS(ZOR_FAMILY_MEMBER_D);
#undef ZOR_FAMILY_MEMBER_D
}

// Whether an instruction's caches wait for its second run. Its first run then takes the general
// path with caches lent for that run only; code that runs once (a script's top level, most class
// bodies) keeps none. A literal's instruction reads through its cache on every run, so it has one
// at once.
constexpr bool ZORPlacesCachesAtSecondRun(int32_t opcode) {
    return ZORUsesMemberCaches(opcode) && opcode != opNewLiteral;
}

class tZORMemberCacheTable {
public:
    // Code words per entry of the position index.
    static constexpr uint32_t Stride = 4;

    tZORMemberCacheTable() = default;
    ~tZORMemberCacheTable() { Clear(); }
    tZORMemberCacheTable(const tZORMemberCacheTable&) = delete;
    tZORMemberCacheTable& operator=(const tZORMemberCacheTable&) = delete;

    // Gives the instruction at a code position its caches, for code `size` words long.
    void Place(int32_t position, int32_t size);
    // Lends the instruction at a code position the caches `pair` (two) until Unlend: for its
    // first run, and for any run of it inside that one.
    void Lend(int32_t position, int32_t size, tZORMemberCache* pair);
    void Unlend(int32_t position) noexcept {
        Index_[static_cast<uint32_t>(position) / Stride] = nullptr;
    }
    // Cache n (0: the object asked first, 1: the global object after it) of the instruction at a
    // code position, once placed.
    tZORMemberCache& At(int32_t position, int32_t n) {
        const uint32_t entry = static_cast<uint32_t>(position) / Stride; // positions are >= 0
        ZOR_ASSERT(position >= 0 && entry < IndexSize_ && Index_[entry] && n >= 0 && n < 2,
                   "a member cache is placed for its instruction");
        return Index_[entry][n];
    }
    // Frees the caches (the code goes).
    void Clear() noexcept;

private:
    // Makes the index, for code `size` words long, if there is none.
    void MakeIndex(int32_t size);
    // Caches are taken from blocks, each twice as large as the one before up to a bound, so that
    // placed caches never move.
    struct tBlock {
        tBlock* Previous;
        uint32_t Capacity; // pairs
        uint32_t Used;
        tZORMemberCache* Pairs() { return reinterpret_cast<tZORMemberCache*>(this + 1); }
        static size_t Bytes(uint32_t capacity) {
            return sizeof(tBlock) + size_t{capacity} * 2 * sizeof(tZORMemberCache);
        }
    };
    static_assert(sizeof(tBlock) % alignof(tZORMemberCache) == 0);

    // Per Stride code words: the caches of the instruction starting there, or null.
    tZORMemberCache** Index_ = nullptr;
    uint32_t IndexSize_ = 0;
    tBlock* Last_ = nullptr;
};
