// Long text buffers of string blocks, each with its capacity word just before the text.
// The capacity counts the characters that fit, NUL included.
#pragma once

#include <cstdint>

// A buffer with room for `capacity` characters; throws ZORStringAllocError when it cannot be had.
char16_t* ZORAllocateLongText(uint64_t capacity);
// Reallocates a buffer to `capacity` characters, keeping its text; on failure the old buffer
// stays valid and ZORStringAllocError is thrown.
char16_t* ZORResizeLongText(char16_t* text, uint64_t capacity);
void ZORFreeLongText(char16_t* text);
