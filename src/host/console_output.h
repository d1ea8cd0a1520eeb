// Writing wide text to standard output and standard error as UTF-8, whatever the locale.
#pragma once

#include <zor2/messages.h>
#include <zor2/string.h>

#include <initializer_list>
#include <string_view>

void ZORWriteToStdout(std::u16string_view text);
void ZORWriteToStderr(std::u16string_view text);
// One line on standard error: the message in the chosen language with its arguments.
void ZORWriteMessageToStderr(const tZORMessageEntry& message,
                             std::initializer_list<tZORStringRef> arguments = {});
