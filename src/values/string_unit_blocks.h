// The shared blocks of one-character strings, one table per thread.
#pragma once

#include "values/string_block.h"

#include <array>

// Units below this have a shared block.
inline constexpr char16_t ZOR_SHARED_UNIT_LIMIT = 128;

using tZORUnitBlocks = std::array<tZORStringBlock, ZOR_SHARED_UNIT_LIMIT>;
// The calling thread's table, constant-initialised (string_unit_blocks.cpp).
extern constinit thread_local tZORUnitBlocks ZORThreadUnitBlocks;

// The calling thread's block holding just `unit` (which is below ZOR_SHARED_UNIT_LIMIT and not
// 0), with a reference added for the caller. The table keeps a reference of its own, so a
// shared block always has more than one owner: it is never written in place nor freed.
inline tZORStringBlock* ZORShareUnitBlock(char16_t unit) {
    tZORStringBlock* const block = &ZORThreadUnitBlocks[unit];
    ZORAddRefBlock(block);
    return block;
}

// The string of the one unit at `text` (empty for a NUL), sharing the thread's block when the
// unit has one.
inline tZORStringRef ZOROneUnitString(const char16_t* text) {
    if (*text && *text < ZOR_SHARED_UNIT_LIMIT)
        return tZORStringRef::Adopt(ZORShareUnitBlock(*text));
    return tZORStringRef(text, 1);
}
