// Named messages: the identifier and text of every user-visible error.
#pragma once

#include <zor2/message_table.def>

struct tZORMessageEntry {
    const char16_t* Identifier;
    const char16_t* Text;
};

#define ZOR_DECLARE_MESSAGE(id, text) extern const tZORMessageEntry id;
ZOR_MESSAGE_TABLE(ZOR_DECLARE_MESSAGE)
#undef ZOR_DECLARE_MESSAGE

#define ZOR_COUNT_MESSAGE(id, text) +1
inline constexpr int ZORMessageCount = 0 ZOR_MESSAGE_TABLE(ZOR_COUNT_MESSAGE);
#undef ZOR_COUNT_MESSAGE

// The whole table in definition order, ZORMessageCount entries.
extern const tZORMessageEntry* const ZORMessageTable[];
