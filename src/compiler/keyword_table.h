// The reserved words of the language and the token each one stands for.
#pragma once

#include <cstdint>
#include <string_view>

// The token code of a reserved word, or 0 when the name is not one.
int32_t ZORFindKeyword(std::u16string_view name);
