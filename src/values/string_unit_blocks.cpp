// The per-thread table of shared one-character string blocks.
#include "values/string_unit_blocks.h"

#include <array>

namespace {

using tUnitBlocks = std::array<tZORStringBlock, ZOR_SHARED_UNIT_LIMIT>;

// Every block is ready from the start: the table's own reference, length 1, in use. Block 0 is
// never handed out (the empty string is no block).
constexpr tUnitBlocks MakeUnitBlocks() {
    tUnitBlocks blocks{};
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

// Constant-initialised and trivially destroyed, like the string heap: blocks held by
// thread-local handles stay valid while the thread ends. The blocks are outside the heap, so
// they are not counted as live blocks.
constinit thread_local tUnitBlocks UnitBlocks = MakeUnitBlocks();

} // namespace

tZORStringBlock* ZORShareUnitBlock(char16_t unit) {
    tZORStringBlock* const block = &UnitBlocks[unit];
    ZORAddRefBlock(block);
    return block;
}
