// Member instructions of the executor: get, set, operate, typeof and delete on a target register,
// with the member named by a constant, by a key register, or the property object itself.
#include "library/string_methods_members.h"
#include "vm/activation.h"
#include "vm/member_operand.h"

#include <zor2/exceptions.h>

namespace {

// Strings and octets carry their members by value, so get, set and typeof send them to the string
// member functions with the raw key value. Other targets go through ZORObjectTarget, which gives
// the object to ask and the this-object to pass along.
bool IsValueWithMembers(const tZORVariant& target) {
    return target.IsString() || target.IsOctet();
}

// Hands back the raw result instead of throwing, because the callers differ: GetMember raises a
// failure, while TypeofMember takes ZOR_ERR_NO_MEMBER as an answer.
tZORResult Get(const tZORObjectTarget& t, uint32_t flags, const tZORMemberKey& key,
               tZORVariant* result) {
    return key.IsIndex ? t.Object->MemberGetByIndex(flags, key.Index, result, t.This)
                       : t.Object->MemberGet(flags, key.Name, key.Hint, result, t.This);
}

// Takes the member's name twice: keyValue is what the string branch reads, key is the decoded form
// the object branch reads. Both must describe the same operand.
void GetMember(const tZORActivation& activation, const tZORVariant& target,
               const tZORVariant& keyValue, const tZORMemberKey& key, uint32_t flags,
               tZORVariant* result) {
    if (IsValueWithMembers(target)) return ZORGetStringMember(target, keyValue, result);
    ZORThrowIfFailed(Get(ZORObjectTarget(activation, target), flags, key, result), key);
}

// Mirrors GetMember, but the string branch passes on only the target and the key, so value plays
// no part there. A failure on the object branch is raised with the key.
void SetMember(const tZORActivation& activation, const tZORVariant& target,
               const tZORVariant& keyValue, const tZORMemberKey& key, uint32_t flags,
               const tZORVariant& value) {
    if (IsValueWithMembers(target)) return ZORSetStringMember(target, keyValue);
    const tZORObjectTarget t = ZORObjectTarget(activation, target);
    // Starting from ZOR_ERR_UNSUPPORTED lets a key without a block fall straight through to the
    // set by name. The same code returned by MemberSetByBlock also leads there; any other answer,
    // even an error, is final, so the store is not tried twice.
    tZORResult result = ZOR_ERR_UNSUPPORTED;
    if (key.IsIndex) {
        result = t.Object->MemberSetByIndex(flags, key.Index, &value, t.This);
    } else {
        if (key.Block) result = t.Object->MemberSetByBlock(flags, key.Block, &value, t.This);
        if (result == ZOR_ERR_UNSUPPORTED)
            result = t.Object->MemberSet(flags, key.Name, key.Hint, &value, t.This);
    }
    ZORThrowIfFailed(result, key);
}

// Has no branch for strings and octets: such a target also goes through ZORObjectTarget. The
// object does the read, the operation and the store in one call. A null operand marks the
// increment and decrement forms.
void OperateMember(const tZORActivation& activation, const tZORVariant& target,
                   const tZORMemberKey& key, uint32_t opcode, tZORVariant* result,
                   const tZORVariant* operand) {
    const tZORObjectTarget t = ZORObjectTarget(activation, target);
    ZORThrowIfFailed(
        key.IsIndex ? t.Object->MemberOperateByIndex(opcode, key.Index, result, operand, t.This)
                    : t.Object->MemberOperate(opcode, key.Name, key.Hint, result, operand, t.This),
        key);
}

void TypeofMember(const tZORActivation& activation, const tZORVariant& target,
                  const tZORVariant& keyValue, const tZORMemberKey& key, tZORVariant& result) {
    // The member is read into a local, so the result register changes only once the type name is
    // known. It may be the same register as the target or the key.
    tZORVariant value;
    if (IsValueWithMembers(target)) {
        ZORGetStringMember(target, keyValue, &value);
    } else {
        // ZOR_MF_MUST_EXIST is there so that a missing member can be told from one holding void.
        // ZOR_ERR_NO_MEMBER then yields the string "undefined", and other failures are still
        // raised.
        const tZORResult answer =
            Get(ZORObjectTarget(activation, target), ZOR_MF_MUST_EXIST, key, &value);
        if (answer == ZOR_ERR_NO_MEMBER) {
            thread_local const tZORStringRef undefinedName(u"undefined");
            result = undefinedName;
            return;
        }
        ZORThrowIfFailed(answer, key);
    }
    result = ZORTypeNameOf(value);
}

// A failed delete is no error for the script: it becomes 0 in the result, and a success becomes 1.
// With a null result the answer is dropped.
void DeleteMember(const tZORActivation& activation, const tZORVariant& target,
                  const tZORMemberKey& key, tZORVariant* result) {
    const tZORObjectTarget t = ZORObjectTarget(activation, target);
    // Deletes by name only: IsIndex and Index are not looked at, so the key passed in must have
    // its Name filled.
    const tZORResult answer = t.Object->MemberDelete(0, key.Name, key.Hint, t.This);
    if (result) *result = int64_t{answer.Succeeded() ? 1 : 0};
}

uint32_t MemberGetFlags(int32_t opcode) {
    return opcode == opGPDS || opcode == opGPIS ? ZOR_MF_DIRECT : 0;
}

// The plain opSPD and opSPI reach the default and add no flag. Only the constant-name form has a
// hidden variant, opSPDEH.
uint32_t MemberSetFlags(int32_t opcode) {
    switch (opcode) {
    case opSPDE:
    case opSPIE: return ZOR_MF_CREATE;
    case opSPDEH: return ZOR_MF_CREATE | ZOR_MF_HIDDEN;
    case opSPDS:
    case opSPIS: return ZOR_MF_CREATE | ZOR_MF_DIRECT;
    default: return 0;
    }
}

} // namespace

// Operand order depends on the instruction. Gets, typeof, delete and operators have the result in
// ip[1], the target in ip[2] and the key, if there is one, in ip[3]. Sets have the target in
// ip[1], then the key, then the value.
void ZORRunMemberInstruction(const tZORActivation& a, const int32_t* ip) {
    const int32_t opcode = ip[0];
    switch (opcode) {
    case opGPD:
    case opGPDS: {
        const tZORVariant& name = a.Constant(ip[3]);
        // GetMember makes this test too, but its key argument would be built before the call.
        // Testing here spares that work for strings and octets.
        if (IsValueWithMembers(a.Register(ip[2]))) // no member key needed
            return ZORGetStringMember(a.Register(ip[2]), name, &a.Register(ip[1]));
        return GetMember(a, a.Register(ip[2]), name, ZORConstantKey(name, false),
                         MemberGetFlags(opcode), &a.Register(ip[1]));
    }
    case opGPI:
    case opGPIS: {
        const tZORVariant& key = a.Register(ip[3]);
        if (IsValueWithMembers(a.Register(ip[2])))
            return ZORGetStringMember(a.Register(ip[2]), key, &a.Register(ip[1]));
        return GetMember(a, a.Register(ip[2]), key, ZORRegisterKey(key, false),
                         MemberGetFlags(opcode), &a.Register(ip[1]));
    }
    case opSPD:
    case opSPDE:
    case opSPDEH:
    case opSPDS: {
        const tZORVariant& name = a.Constant(ip[2]);
        // Sets are the only constant-key instructions that pass true here, and SetMember is the
        // only function here that reads key.Block.
        return SetMember(a, a.Register(ip[1]), name, ZORConstantKey(name, true),
                         MemberSetFlags(opcode), a.Register(ip[3]));
    }
    case opSPI:
    case opSPIE:
    case opSPIS: {
        const tZORVariant& key = a.Register(ip[2]);
        return SetMember(a, a.Register(ip[1]), key, ZORRegisterKey(key, false),
                         MemberSetFlags(opcode), a.Register(ip[3]));
    }
    // With the property object itself as the target there is no key operand, so an empty key value
    // and a default key stand in, and the words after the target move up by one.
    case opGetp:
        return GetMember(a, a.Register(ip[2]), tZORVariant(), tZORMemberKey(), 0,
                         &a.Register(ip[1]));
    case opSetp:
        return SetMember(a, a.Register(ip[1]), tZORVariant(), tZORMemberKey(), 0,
                         a.Register(ip[2]));
    case opTypeofD: {
        const tZORVariant& name = a.Constant(ip[3]);
        return TypeofMember(a, a.Register(ip[2]), name, ZORConstantKey(name, false),
                            a.Register(ip[1]));
    }
    case opTypeofI: {
        const tZORVariant& key = a.Register(ip[3]);
        return TypeofMember(a, a.Register(ip[2]), key, ZORRegisterKey(key, false),
                            a.Register(ip[1]));
    }
    case opDelD:
        // ResultPlace is used where the instruction may have no use for its result; DeleteMember
        // therefore tests the pointer before writing.
        return DeleteMember(a, a.Register(ip[2]), ZORConstantKey(a.Constant(ip[3]), false),
                            a.ResultPlace(ip[1]));
    case opDelI:
        // The only register key made with true, for the one operation that has no path by index.
        return DeleteMember(a, a.Register(ip[2]), ZORRegisterKey(a.Register(ip[3]), true),
                            a.ResultPlace(ip[1]));
    case opIncPD:
    case opDecPD:
        return OperateMember(a, a.Register(ip[2]), ZORConstantKey(a.Constant(ip[3]), false),
                             ZORMemberOperatorCode(opcode), a.ResultPlace(ip[1]), nullptr);
    case opIncPI:
    case opDecPI:
        return OperateMember(a, a.Register(ip[2]), ZORRegisterKey(a.Register(ip[3]), false),
                             ZORMemberOperatorCode(opcode), a.ResultPlace(ip[1]), nullptr);
    case opIncP:
    case opDecP:
        return OperateMember(a, a.Register(ip[2]), tZORMemberKey(), ZORMemberOperatorCode(opcode),
                             a.ResultPlace(ip[1]), nullptr);
    default: break;
    }
    // The pd, pi and p forms of the operator families.
    const int32_t base = ZORFamilyBase(opcode);
    const uint32_t code = ZORMemberOperatorCode(opcode);
    tZORVariant* result = a.ResultPlace(ip[1]);
    if (opcode == ZORFamilyMemberD(base))
        return OperateMember(a, a.Register(ip[2]), ZORConstantKey(a.Constant(ip[3]), false), code,
                             result, &a.Register(ip[4]));
    if (opcode == ZORFamilyMemberI(base))
        return OperateMember(a, a.Register(ip[2]), ZORRegisterKey(a.Register(ip[3]), false), code,
                             result, &a.Register(ip[4]));
    OperateMember(a, a.Register(ip[2]), tZORMemberKey(), code, result, &a.Register(ip[3]));
}
