// The members of string and octet values: "length" and indexes can be read, nothing written.
#pragma once

#include <zor2/variant.h>

// Reads member `key` of `value`, a string or an octet, into result (when given).
void ZORGetStringMember(const tZORVariant& value, const tZORVariant& key, tZORVariant* result);
// Writing a member of a string or an octet always fails; this raises the error for `key`.
[[noreturn]] void ZORSetStringMember(const tZORVariant& value, const tZORVariant& key);
