// The per-thread table of shared one-character string blocks.
#include "values/string_unit_blocks.h"

namespace {

// Every block is ready from the start: the table's own reference, length 1, in use. Block 0 is
// never handed out (the empty string is no block).
constexpr tZORUnitBlocks MakeUnitBlocks() {
    tZORUnitBlocks blocks{};
    for (char16_t unit = 0; unit < ZOR_SHARED_UNIT_LIMIT; ++unit) {
        tZORStringBlock& block = blocks[unit];
        block.RefCount = 0;
        block.Length = 1;
        block.Hint = 0;
        block.LongText = nullptr;
        block.InlineText[0] = unit;
        block.InUse = 1;
    }
    return blocks;
}

} // namespace

// Constant-initialised and trivially destroyed, like the string heap: blocks held by
// thread-local handles stay valid while the thread ends. The blocks are outside the heap, so
// they are not counted as live blocks.
constinit thread_local tZORUnitBlocks ZORThreadUnitBlocks = MakeUnitBlocks();
