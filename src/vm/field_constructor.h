// tZORFieldConstructor: a constructor that only stores its parameters into the fields its class
// body declares, done without running its code.
#pragma once

#include "objects/member_table.h"

#include <zor2/variant.h>

#include <cstdint>
#include <vector>

class tZORClassInitializer;
class tZORCustomObject;
class tZORInterCodeContext;

// A constructor whose code is `name = parameter;` (or `this.name = parameter;`) statements, each
// naming a different field of the class initializer's, runs no script code: on an instance the
// initializer has just made, each name is the instance's own member holding its declared
// constant, which is no property, so each store replaces that value and nothing else. `new`
// then does the stores itself, as the executor would, in an activation of the constructor (so
// the frame's registers hold what they would).
class tZORFieldConstructor {
public:
    tZORFieldConstructor() = default;
    // Reads the constructor's code as compiled; applies when Applies() says so.
    tZORFieldConstructor(const tZORInterCodeContext& constructor,
                         const tZORClassInitializer& initializer);

    bool Applies() const { return Applies_; }

    // Runs the constructor on an instance the initializer has just made, with the arguments of
    // `new`: in an activation of the constructor (tZORNativeActivation), the stores of its
    // parameter registers. An error of a store is raised as the constructor's instruction would
    // raise it.
    void Run(tZORInterCodeContext& constructor, tZORCustomObject& instance, int32_t argc,
             tZORVariant** args);

private:
    // One store: parameter Parameter into the field Name, by the instruction at Position with
    // its flags (the field exists: ZOR_MF_CREATE creates nothing).
    struct tStore {
        int32_t Position;
        tZORVariant Name; // a string with its block
        uint32_t Flags;
        int32_t Parameter;
        tZORMemberCache Cache;
    };
    bool Applies_ = false;
    std::vector<tStore> Stores_;
};
