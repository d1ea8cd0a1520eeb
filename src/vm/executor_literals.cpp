// The literal instruction of the executor: a new object of a global class for an array or
// dictionary literal.
#include "compiler/script_block.h"
#include "library/array_class.h"
#include "library/dictionary_class.h"
#include "vm/activation.h"
#include "vm/code_context.h"
#include "vm/member_operand.h"

#include <zor2/exceptions.h>

#include <typeinfo>

namespace {

// The global class named `name`, read as a member of the global object is read by name with
// `this` offered (through the instruction's member cache when the global object is plain).
tZORVariant ReadGlobalClass(const tZORActivation& a, const int32_t* ip) {
    const tZORMemberKey key = ZORConstantKey(a.Constant(ip[2]), false);
    iZORDispatch2* const global = a.Context->Block()->GlobalObject();
    const tZORObjectClosure target{global, nullptr};
    iZORDispatch2* const chosen = target.ChooseThis(a.Self);
    tZORVariant value;
    tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(global);
    ZORThrowIfFailed(plain && key.Block ? plain->CachedMemberGet(0, key.Block, a.MemberCache(ip, 0),
                                                                 &value, chosen)
                                        : global->MemberGet(0, key.Name, key.Hint, &value, chosen),
                     key);
    return value;
}

// A new object of the engine's own Array or Dictionary class made directly, with room for
// `elements` elements; null for any other class, or when the class cannot make it so.
iZORDispatch2* MakeDirectly(iZORDispatch2* klass, uint32_t elements) {
    const std::type_info& type = typeid(*klass);
    if (type == typeid(tZORArrayClass))
        return static_cast<tZORArrayClass*>(klass)->NewDirect(elements);
    if (type == typeid(tZORDictionaryClass))
        return static_cast<tZORDictionaryClass*>(klass)->NewDirect();
    return nullptr;
}

} // namespace

// newlit %r, *name, n: %r = new of the global class `name` without arguments, as "global",
// "gpd" and "new" would do it, with room for the n elements the literal stores next.
void ZORRunLiteralInstruction(const tZORActivation& a, const int32_t* ip) {
    const tZORVariant klass = ReadGlobalClass(a, ip);
    const tZORObjectTarget callee = ZORObjectTarget(a, klass);
    iZORDispatch2* created = MakeDirectly(callee.Object, static_cast<uint32_t>(ip[3]));
    if (!created) {
        ZORThrowFromResult(
            callee.Object->CreateInstance(0, nullptr, nullptr, &created, 0, nullptr, callee.This),
            u"");
    }
    tZORObjectRef<> owned = tZORObjectRef<>::Adopt(created);
    a.Register(ip[1]).SetObject(created, created);
}
