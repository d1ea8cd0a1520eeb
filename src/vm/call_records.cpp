// The stack of call records of each thread.
#include "vm/call_records.h"

namespace {

// Owns this thread's records; their memory is taken from the system as the nesting reaches it.
// Code run after the thread's own tear-down (finalizers of static objects) makes new ones.
struct tOwnedRecords {
    ~tOwnedRecords() {
        if (ZORCallRecords == Records) ZORCallRecords = nullptr;
        delete[] Records;
        Records = nullptr;
    }
    tZORCallRecord* Records = nullptr;
};
thread_local tOwnedRecords OwnedRecords;

} // namespace

void ZORAllocateCallRecords() {
    ZORCallRecords = new tZORCallRecord[ZORMaxExecutionDepth + 1];
    OwnedRecords.Records = ZORCallRecords;
}

void zor_detail::RebuildObjectSlow(tZORVariant& r, iZORDispatch2* object, iZORDispatch2* objthis) {
    Rebuild(r, object, objthis);
}
