// Recognising member names that address array elements.
#pragma once

#include <cstdint>

// True when `name` addresses an element: optional blanks, an optional sign, optional blanks,
// a decimal digit, then only digits and "." up to the end or up to trailing blanks ("2",
// " 2 ", "+2", "-1", "1.9"; not "1e3", "1 2", "x1"). `index` receives the value read from the
// digits (wrapping in 32 bits; "1.9" is 1).
bool ZORIsIndexName(const char16_t* name, int32_t& index);
