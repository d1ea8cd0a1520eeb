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

// The global class named by the instruction's constant, read as a member of the global object
// is read by name with `this` offered (through the instruction's member cache when the global
// object is plain). A plain global object's own member that is no property is answered in place
// (not one it shares with a class, which a read binds to it); any other answer is read into
// `read`.
const tZORVariant& ReadGlobalClass(const tZORActivation& a, const int32_t* ip, tZORVariant& read) {
    const tZORVariant& name = a.Constant(ip[2]);
    iZORDispatch2* const global = a.Context->Block()->GlobalObject();
    tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(global);
    if (plain && name.IsString() && name.AsStringBlock()) {
        iZORDispatch2* shared = nullptr;
        const tZORVariant* const own =
            plain->CachedMemberValue(name.AsStringBlock(), a.MemberCache(ip, 0), shared);
        if (own && !shared && !tZORCustomObject::MayBeProperty(*own)) return *own;
    }
    const tZORMemberKey key = ZORConstantKey(name, false);
    iZORDispatch2* const chosen = tZORObjectClosure{global, nullptr}.ChooseThis(a.Self);
    ZORThrowIfFailed(plain && key.Block
                         ? plain->CachedMemberGet(0, key.Block, a.MemberCache(ip, 0), &read, chosen)
                         : global->MemberGet(0, key.Name, key.Hint, &read, chosen),
                     key);
    return read;
}

// A new object of the engine's own Array or Dictionary class made directly, with room for
// `elements` elements; null for any other class, or when the class cannot make it so. The type
// descriptors are compared by address, as a comparison by name costs a string comparison.
iZORDispatch2* MakeDirectly(iZORDispatch2* klass, uint32_t elements) {
    const std::type_info* const type = &typeid(*klass);
    if (type == &typeid(tZORArrayClass))
        return static_cast<tZORArrayClass*>(klass)->NewDirect(elements);
    if (type == &typeid(tZORDictionaryClass))
        return static_cast<tZORDictionaryClass*>(klass)->NewDirect();
    return nullptr;
}

} // namespace

// newlit %r, *name, n: %r = new of the global class `name` without arguments, as "global",
// "gpd" and "new" would do it, with room for the n elements the literal stores next.
void ZORRunLiteralInstruction(const tZORActivation& a, const int32_t* ip) {
    tZORVariant read;
    const tZORVariant& found = ReadGlobalClass(a, ip, read);
    iZORDispatch2* created = nullptr;
    if (found.IsObject() && found.AsObjectClosure().Object)
        created = MakeDirectly(found.AsObjectClosure().Object, static_cast<uint32_t>(ip[3]));
    if (!created) {
        // Held here: the class's constructor may change the global object.
        const tZORVariant klass(found);
        const tZORObjectTarget callee = ZORObjectTarget(a, klass);
        ZORThrowFromResult(
            callee.Object->CreateInstance(0, nullptr, nullptr, &created, 0, nullptr, callee.This),
            u"");
    }
    tZORObjectRef<> owned = tZORObjectRef<>::Adopt(created);
    a.Register(ip[1]).SetObject(created, created);
}
