// Calling a method on a string value.
#pragma once

#include <zor2/variant.h>

#include <cstdint>

// Calls the string method `name` (null: no name) with `string` as this. An unknown name raises
// ZORMemberNotFound, a wrong argument count ZORBadParamCount. result may be null.
void ZORCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                         tZORVariant** argv, tZORVariant* result);

// The number of the string method `name` (null: no name), or -1 when there is none. A call site
// whose name is a constant finds it once.
int32_t ZORStringMethodNumber(const char16_t* name);
// ZORCallStringMethod for the method numbered by ZORStringMethodNumber(name).
void ZORRunStringMethod(int32_t number, const char16_t* name, const tZORVariant& string,
                        int32_t argc, tZORVariant** argv, tZORVariant* result);
