// The RandomGenerator class (reached as Math.RandomGenerator): seedable MT19937 generators.
#pragma once

#include "library/random_generator_twister.h"
#include "objects/native_class.h"

#include <memory>

// The native data of a generator instance: the current generator, replaced as a whole by each
// seeding. Null only until the constructor has seeded it.
class tZORNI_RandomGenerator : public tZORNativeInstance {
public:
    std::unique_ptr<tZORMersenneTwister> Generator;
};

// Members, all with flags 0: "finalize" (does nothing), the constructor "RandomGenerator"
// (seeds as randomize does with the same arguments), "randomize" (no argument: from the clock;
// an object: a state saved by serialize; anything else: an integer seed), "random" (a real in
// [0, 1) of 52 random bits), "random32", "random63", "random64" (integers from one or two
// words) and "serialize" (the state as a new Dictionary).
class tZORNC_RandomGenerator : public tZORNativeClass {
public:
    tZORNC_RandomGenerator();

    iZORNativeInstance* MakeNativeInstance() override { return new tZORNI_RandomGenerator; }
};
