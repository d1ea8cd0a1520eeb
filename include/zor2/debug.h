// The Debug class scripts print with: Debug.message writes one line through an output hook.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/string.h>
#include <zor2/variant.h>

#include <functional>
#include <string_view>

// Receives each text Debug.message writes: the line with its line break.
using tZORDebugOutput = std::function<void(std::u16string_view text)>;

// A new Debug class object whose message writes through `output`, or to standard output in
// UTF-8 when no hook is given. The caller owns its reference; a host sets it into the global
// object as "Debug".
[[nodiscard]] tZORObjectRef<> ZORMakeDebugClass(tZORDebugOutput output = {});

// A value as error messages show it, with its kind: (string)"a", (octet)<% 01 %>, (int)1; at
// most 512 characters.
[[nodiscard]] tZORStringRef ZORDebugText(const tZORVariant& value);
