// The string methods: one line per method with its argument counts and its implementation.
#pragma once

#include <zor2/variant.h>

#include <cstdint>

// A string method. `self` is the string; `result` is the caller's result place, never null for
// methods that only compute a value (they are not run without one), possibly null for those
// that delegate to another object's method (they make their call regardless).
using tZORStringMethodFunction = void(const tZORVariant& self, int32_t argc, tZORVariant** argv,
                                      tZORVariant* result);

// ORDER: selection compares names in this order.
// M(name, fewest arguments, most arguments or -1 for any, implementation, delegates)
#define ZOR_STRING_METHODS(M)                                                                      \
    M(charAt, 1, 1, ZORStringCharAt, false)                                                        \
    M(indexOf, 1, 2, ZORStringIndexOf, false)                                                      \
    M(toUpperCase, 0, 0, ZORStringToUpperCase, false)                                              \
    M(toLowerCase, 0, 0, ZORStringToLowerCase, false)                                              \
    M(substring, 1, 2, ZORStringSubstring, false)                                                  \
    M(substr, 1, 2, ZORStringSubstring, false)                                                     \
    M(sprintf, 0, -1, ZORStringSprintf, false)                                                     \
    M(replace, 2, -1, ZORStringReplace, true)                                                      \
    M(escape, 0, -1, ZORStringEscape, false)                                                       \
    M(split, 1, 3, ZORStringSplit, true)                                                           \
    M(trim, 0, 0, ZORStringTrim, false)                                                            \
    M(reverse, 0, 0, ZORStringReverse, false)                                                      \
    M(repeat, 1, 1, ZORStringRepeat, false)

#define ZOR_DECLARE_STRING_METHOD(name, fewest, most, function, delegates)                         \
    tZORStringMethodFunction function;
ZOR_STRING_METHODS(ZOR_DECLARE_STRING_METHOD)
#undef ZOR_DECLARE_STRING_METHOD
