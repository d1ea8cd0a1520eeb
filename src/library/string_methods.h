// Calling a method on a string value.
#pragma once

#include <zor2/variant.h>

#include <cstdint>

// Calls the string method `name` (null: no name) with `string` as this. An unknown name raises
// ZORMemberNotFound, a wrong argument count ZORBadParamCount. result may be null.
void ZORCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                         tZORVariant** argv, tZORVariant* result);
