// The literal instruction of the executor: a new object of a global class for an array or
// dictionary literal.
#include "compiler/script_block.h"
#include "library/array_class.h"
#include "library/dictionary_class.h"
#include "vm/activation.h"
#include "vm/code_context.h"
#include "vm/member_operand.h"

#include <zor2/assertions.h>
#include <zor2/exceptions.h>

#include <typeinfo>

namespace {

// The plain global object's own member named by the instruction's constant, read through the
// instruction's member cache; null when the global object is not plain, or the member is not
// its own (absent, or shared with a class, which a read binds to it).
const tZORVariant* OwnGlobalMember(const tZORActivation& a, const int32_t* ip) {
    const tZORVariant& name = a.Constant(ip[2]);
    tZORCustomObject* const plain =
        tZORCustomObject::AsPlainObject(a.Context->Block()->GlobalObject());
    if (!plain || !name.IsString() || !name.AsStringBlock()) return nullptr;
    iZORDispatch2* shared = nullptr;
    const tZORVariant* const own =
        plain->CachedMemberValue(name.AsStringBlock(), a.MemberCache(ip, 0), shared);
    return shared ? nullptr : own;
}

// The global class named by the instruction's constant, read as a member of the global object
// is read by name with `this` offered, into `read`.
const tZORVariant& ReadGlobalClass(const tZORActivation& a, const int32_t* ip, tZORVariant& read) {
    const tZORVariant& name = a.Constant(ip[2]);
    iZORDispatch2* const global = a.Context->Block()->GlobalObject();
    tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(global);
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
// descriptors are compared by address, as a comparison by name costs a string comparison. Those
// classes never act as properties, so a member holding one reads as the class.
iZORDispatch2* MakeDirectly(const tZORVariant& klass, uint32_t elements) {
    if (!klass.IsObject() || !klass.AsObjectClosure().Object) return nullptr;
    iZORDispatch2* const object = klass.AsObjectClosure().Object;
    const std::type_info* const type = &typeid(*object);
    ZOR_ASSERT((type != &typeid(tZORArrayClass) && type != &typeid(tZORDictionaryClass)) ||
                   !tZORCustomObject::MayBeProperty(klass),
               "the engine's classes are no properties");
    if (type == &typeid(tZORArrayClass))
        return static_cast<tZORArrayClass*>(object)->NewDirect(elements);
    if (type == &typeid(tZORDictionaryClass))
        return static_cast<tZORDictionaryClass*>(object)->NewDirect();
    return nullptr;
}

// The new object of a class that is not the engine's own, or that the global object does not
// hold as an own member (`own`, null when it does not) that is no property: the class is read as
// "global" and "gpd" would read it, then instantiated as "new" would.
iZORDispatch2* MakeFromGlobalClass(const tZORActivation& a, const int32_t* ip,
                                   const tZORVariant* own, uint32_t elements) {
    tZORVariant read;
    const bool ownIsRead = own && !tZORCustomObject::MayBeProperty(*own);
    const tZORVariant& found = ownIsRead ? *own : ReadGlobalClass(a, ip, read);
    if (!ownIsRead) {
        if (iZORDispatch2* const made = MakeDirectly(found, elements)) return made;
    }
    // Held here: the class's constructor may change the global object.
    const tZORVariant klass(found);
    const tZORObjectTarget callee = ZORObjectTarget(a, klass);
    iZORDispatch2* created = nullptr;
    ZORThrowFromResult(
        callee.Object->CreateInstance(0, nullptr, nullptr, &created, 0, nullptr, callee.This), u"");
    return created;
}

} // namespace

// newlit %r, *name, n: %r = new of the global class `name` without arguments, as "global",
// "gpd" and "new" would do it, with room for the n elements the literal stores next.
void ZORRunLiteralInstruction(const tZORActivation& a, const int32_t* ip) {
    const auto elements = static_cast<uint32_t>(ip[3]);
    // The engine's own classes are no properties: an own member holding one is the class read.
    const tZORVariant* const own = OwnGlobalMember(a, ip);
    iZORDispatch2* created = own ? MakeDirectly(*own, elements) : nullptr;
    if (!created) created = MakeFromGlobalClass(a, ip, own, elements);
    tZORObjectRef<> owned = tZORObjectRef<>::Adopt(created);
    a.Register(ip[1]).SetObject(created, created);
}
