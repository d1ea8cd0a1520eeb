// The message table's entries, built from the one table definition.
#include <zor2/messages.h>

#define ZOR_DEFINE_MESSAGE(id, text) extern const tZORMessageEntry id{u## #id, text};
ZOR_MESSAGE_TABLE(ZOR_DEFINE_MESSAGE)
#undef ZOR_DEFINE_MESSAGE

#define ZOR_LIST_MESSAGE(id, text) &id,
const tZORMessageEntry* const ZORMessageTable[] = {ZOR_MESSAGE_TABLE(ZOR_LIST_MESSAGE)};
#undef ZOR_LIST_MESSAGE

static_assert(sizeof(ZORMessageTable) / sizeof(ZORMessageTable[0]) == ZORMessageCount);
