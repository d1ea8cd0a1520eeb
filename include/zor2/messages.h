// Named messages: the identifier and texts of every user-visible error, and the text language.
#pragma once

#include <zor2/message_table.def>

struct tZORMessageEntry {
    const char16_t* Identifier;
    const char16_t* Text; // Japanese
    const char16_t* EnglishText;
};

#define ZOR_DECLARE_MESSAGE(id, text, english) extern const tZORMessageEntry id;
ZOR_MESSAGE_TABLE(ZOR_DECLARE_MESSAGE)
#undef ZOR_DECLARE_MESSAGE

#define ZOR_COUNT_MESSAGE(id, text, english) +1
inline constexpr int ZORMessageCount = 0 ZOR_MESSAGE_TABLE(ZOR_COUNT_MESSAGE);
#undef ZOR_COUNT_MESSAGE

// The whole table in definition order, ZORMessageCount entries.
extern const tZORMessageEntry* const ZORMessageTable[];

// The language messages are raised in, one for the whole process: Japanese unless a host
// chooses English, normally once at start-up before any engine runs.
enum class tZORMessageLanguage { Japanese, English };
void ZORSetMessageLanguage(tZORMessageLanguage language);
[[nodiscard]] tZORMessageLanguage ZORGetMessageLanguage();

// The message's text in the chosen language.
[[nodiscard]] const char16_t* ZORMessageText(const tZORMessageEntry& message);
