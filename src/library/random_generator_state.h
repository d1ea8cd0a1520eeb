// The saved form of a generator's state: the members "state", "left" and "next" of an object.
#pragma once

#include "library/random_generator_twister.h"

#include <zor2/variant.h>

// "state" holds the 624 words as 8 lower-case hexadecimal digits each, most significant digit
// first (4992 characters); "left" and "next" the position as integers.
inline constexpr int32_t ZOR_TWISTER_STATE_TEXT_LENGTH = ZOR_TWISTER_STATE_WORDS * 8;

// Stores the three members into `target` with ZOR_MF_CREATE.
void ZORWriteTwisterRecord(const tZORMersenneTwisterData& record, iZORDispatch2* target);

// Reads the three members of `source` (through its this-context, else the object itself).
// A null object raises ZORNullAccess, a missing member its lookup error, a state text of the
// wrong length or with a character that is no hexadecimal digit, or a position outside the
// state, ZORNotReconstructiveRandomizeData.
tZORMersenneTwisterData ZORReadTwisterRecord(const tZORObjectClosure& source);
