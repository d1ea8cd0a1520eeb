// Conversions between UTF-8 (the narrow encoding) and the UTF-16 text of strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Strict decoding: invalid UTF-8 (bad sequences, overlongs, surrogates, values past U+10FFFF)
// fails. Answers false on failure; `out` then holds an unspecified prefix.
bool ZORDecodeUtf8Strict(std::string_view narrow, std::u16string& out);
// Lenient decoding for script files: every invalid byte becomes U+FFFD.
std::u16string ZORDecodeUtf8Lenient(std::string_view narrow);
// Encoding for output: lone surrogates become U+FFFD.
std::string ZOREncodeUtf8(std::u16string_view wide);

// The bytes after a UTF-8 byte-order mark at their very start, or all of them when there is none.
std::string_view ZORSkipByteOrderMark(std::string_view narrow);
// The text of a script file's bytes: a byte-order mark is skipped, a NUL ends the text, and
// invalid UTF-8 becomes U+FFFD.
std::u16string ZORDecodeScriptText(std::string_view bytes);
