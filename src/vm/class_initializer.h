// tZORClassInitializer: what a class body made only of member declarations does to a new
// instance, done without running the body's code.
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
// code: `new` does those steps itself, as the executor would, in an activation of the body (so
// the frame's registers hold what they would), each field write with a member cache of its
// own. Any other body (another statement, an initial value that is computed, a class with super
// classes) runs.
class tZORClassInitializer {
public:
    // Reads the class's code as compiled; the initializer applies when Applies() says so.
    explicit tZORClassInitializer(const tZORInterCodeContext& classContext);

    bool Applies() const { return Applies_; }
    // Whether the body declares a field of the name.
    bool DeclaresField(const tZORStringBlock* name) const;

    // Runs the body of classContext on instance, a new plain object: in an activation of the
    // body (tZORNativeActivation), each instruction's work. An error of a step is raised as the
    // instruction of the body at its position would have raised it.
    void Run(tZORInterCodeContext& classContext, tZORCustomObject& instance);

private:
    // One `var name = constant;` of the body: the position of its write instruction.
    struct tField {
        int32_t Position;
        tZORVariant Name; // a string with its block
        uint32_t Hash;
        tZORVariant Value;
        bool Constant; // stored through %1 (else void, through %0)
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
