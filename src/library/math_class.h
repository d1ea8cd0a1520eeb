// The Math class object: numeric functions and constants as static members.
#pragma once

#include "objects/native_class.h"

// Members: "finalize" and the constructor "Math", which do nothing; the static methods abs,
// acos, asin, atan, atan2, ceil, exp, floor, log, pow, max, min, random, round, sin, cos,
// sqrt and tan, which convert their arguments to reals and answer reals; the static
// read-only properties E, LOG2E, LOG10E, LN10, LN2, PI, SQRT1_2 and SQRT2. Creating the
// class seeds the Math.random source from the clock.
class tZORNC_Math : public tZORNativeClass {
public:
    tZORNC_Math();
};
