// The message table's entries, built from the one table definition, and the text language.
#include <zor2/messages.h>

#include <atomic>

// Expands the single message table twice, into one constant entry per message and into an array of
// pointers to those entries, so the two cannot drift apart. One language setting, shared by all
// threads, decides which of an entry's two texts ZORMessageText hands out.
#define ZOR_DEFINE_MESSAGE(id, text, english)                                                      \
    extern const tZORMessageEntry id{u## #id, text, english};
ZOR_MESSAGE_TABLE(ZOR_DEFINE_MESSAGE)
#undef ZOR_DEFINE_MESSAGE

#define ZOR_LIST_MESSAGE(id, text, english) &id,
const tZORMessageEntry* const ZORMessageTable[] = {ZOR_MESSAGE_TABLE(ZOR_LIST_MESSAGE)};
#undef ZOR_LIST_MESSAGE

// Stops the build when the table and the declared count disagree.
static_assert(sizeof(ZORMessageTable) / sizeof(ZORMessageTable[0]) == ZORMessageCount);

namespace {
std::atomic<tZORMessageLanguage> Language{tZORMessageLanguage::Japanese};
}

void ZORSetMessageLanguage(tZORMessageLanguage language) {
    // Relaxed order is enough, since no other data is published together with the language.
    Language.store(language, std::memory_order_relaxed);
}

tZORMessageLanguage ZORGetMessageLanguage() {
    return Language.load(std::memory_order_relaxed);
}

const char16_t* ZORMessageText(const tZORMessageEntry& message) {
    return ZORGetMessageLanguage() == tZORMessageLanguage::English ? message.EnglishText
                                                                   : message.Text;
}
