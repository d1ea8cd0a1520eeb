// The first run of an instruction whose member caches wait for its second run.
#include "vm/activation.h"
#include "vm/code_context.h"

// The instruction runs the general way, as compiled, with caches lent for this run: a run of
// the same instruction inside this one (a recursive call's) shares them, as it would share caches
// of its own. Afterwards the instruction is marked to place its own at its next run, also when
// it raised an error.
int32_t ZORRunMarkedInstructionFirstTime(const tZORActivation& a, const int32_t* ip) {
    tZORInterCodeContext& context = *a.Context;
    const int32_t position = static_cast<int32_t>(ip - a.Code);
    tZORMemberCache lent[2];
    context.StartFirstRun(position, lent);
    const struct tEnd {
        tZORInterCodeContext& Context;
        int32_t Position;
        ~tEnd() { Context.EndFirstRun(Position); }
    } end{context, position};
    const int32_t length = ZORInstructionLength(ip);
    if (*ip == opCallD)
        ZORRunCallInstruction(a, ip);
    else
        ZORRunMemberInstruction(a, ip);
    return length;
}
