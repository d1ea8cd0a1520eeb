// The Date class: a point in time in whole seconds, read and written as local calendar fields.
#pragma once

#include "objects/native_class.h"

#include <cstdint>

// The native data of a Date instance.
class tZORNI_Date : public tZORNativeInstance {
public:
    int64_t Time = 0; // seconds since 1970-01-01 00:00:00 UTC
};

// Members: "finalize", the constructor "Date" (no arguments: now; a string: the date it
// writes; else year, month, day, hours, minutes, seconds in local time), the setters and
// getters of the local calendar fields, "setTime"/"getTime" in milliseconds,
// "getTimezoneOffset" (minutes west of UTC, callable on any object) and "parse".
class tZORNC_Date : public tZORNativeClass {
public:
    tZORNC_Date();

    iZORNativeInstance* MakeNativeInstance() override { return new tZORNI_Date; }
};
