// The shared blocks of one-character strings, one table per thread.
#pragma once

#include "values/string_block.h"

// Units below this have a shared block.
inline constexpr char16_t ZOR_SHARED_UNIT_LIMIT = 128;

// The calling thread's block holding just `unit` (which is below ZOR_SHARED_UNIT_LIMIT and not
// 0), with a reference added for the caller. The table keeps a reference of its own, so a
// shared block always has more than one owner: it is never written in place nor freed.
tZORStringBlock* ZORShareUnitBlock(char16_t unit);
