// Calling a method on a string value.
#pragma once

#include <zor2/variant.h>

#include <cstdint>

struct tZORMemberCache;

// Calls the string method `name` (null: no name) with `string` as this. An unknown name raises
// ZORMemberNotFound, a wrong argument count ZORBadParamCount. result may be null.
void ZORCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                         tZORVariant** argv, tZORVariant* result);

// ZORCallStringMethod at a call site whose name is a constant: the method is found once and
// kept in the site's cache.
void ZORRunStringMethodAtSite(tZORMemberCache& site, const char16_t* name,
                              const tZORVariant& string, int32_t argc, tZORVariant** argv,
                              tZORVariant* result);
