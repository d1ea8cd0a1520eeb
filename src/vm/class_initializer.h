// tZORClassInitializer: what a class body made only of member declarations does to a new
// instance, done without an activation of the body.
#pragma once

#include "objects/member_table.h"

#include <zor2/variant.h>

#include <cstdint>
#include <vector>

class tZORCustomObject;
class tZORInterCodeContext;
class tZORSharedMembers;

// A class body whose code is its prologue (the class name added to the instance), the
// registration of the class's members and `var name = constant;` declarations runs no script
// code and can tell nothing to a script while it runs: `new` does those steps itself, through
// the member caches of the body's own instructions, as the executor would. Any other body
// (another statement, an initial value that is computed, a class with super classes) runs.
class tZORClassInitializer {
public:
    // Reads the class's code as compiled; the initializer applies when Applies() says so.
    explicit tZORClassInitializer(const tZORInterCodeContext& classContext);

    bool Applies() const { return Applies_; }

    // Runs the body of classContext on instance, a new plain object: nesting checked and the
    // body's step charged as for an activation, then each instruction's work. An error of a step
    // is raised as the instruction of the body at its position would have raised it.
    void Run(tZORInterCodeContext& classContext, tZORCustomObject& instance);

private:
    // One `var name = constant;` of the body: the position of its write instruction.
    struct tField {
        int32_t Position;
        tZORVariant Name; // a string with its block
        uint32_t Hash;
        tZORVariant Value;
        tZORMemberCache Cache;
    };
    // Whether an instance sharing `shared` and nothing else takes the fields as members of its
    // own, with nothing copied in: no field is a shared member and no bucket grows past what
    // sharing allows. Told once per snapshot.
    bool FieldsAddTo(const tZORSharedMembers* shared);
    bool FieldsAddToShared(const tZORSharedMembers& shared) const;

    bool Applies_ = false;
    bool Checked_ = false; // whether FieldsAdd_ tells of the snapshot CheckedSerial_
    bool FieldsAdd_ = false;
    uint64_t CheckedSerial_ = 0;
    int32_t AddClassNamePosition_ = 0;
    int32_t RegisterPosition_ = 0;
    tZORVariant ClassName_;
    std::vector<tField> Fields_;
};
