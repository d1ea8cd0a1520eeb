// Call instructions of the executor: the argument list, call, calld, calli and new.
#include "library/array.h"
#include "library/array_index_name.h"
#include "library/array_object.h"
#include "library/string_methods.h"
#include "objects/custom_object.h"
#include "objects/member_value.h"
#include "objects/native_class.h"
#include "objects/native_members.h"
#include "vm/activation.h"
#include "vm/code_context.h"
#include "vm/executor.h"
#include "vm/member_operand.h"

#include <zor2/exceptions.h>

#include <typeinfo>
#include <vector>

namespace {

// The argument pointers of a call instruction. Explicit registers point at the registers
// themselves, "..." reuses the caller's list, and the expanded form copies the elements of
// spread arrays into one temporary array. Up to LocalCapacity pointers need no heap.
class tArgumentList {
public:
    static constexpr int32_t LocalCapacity = ZORLocalArgumentCount;

    // ip points at the call instruction.
    tArgumentList(const tZORActivation& activation, const int32_t* ip);
    tArgumentList(const tArgumentList&) = delete;
    tArgumentList& operator=(const tArgumentList&) = delete;

    tZORVariant** Pointers() const { return Pointers_; }
    int32_t Count() const { return Count_; }

private:
    tZORVariant** Room(int32_t n) {
        if (n <= LocalCapacity) return Local_;
        Heap_.resize(n);
        return Heap_.data();
    }
    void Expand(const tZORActivation& activation, const int32_t* pairs, int32_t m);

    tZORVariant** Pointers_ = Local_;
    int32_t Count_ = 0;
    tZORVariant* Local_[LocalCapacity];
    std::vector<tZORVariant*> Heap_;
    std::vector<tZORVariant> Elements_;
};

tArgumentList::tArgumentList(const tZORActivation& a, const int32_t* ip) {
    const tZORInstructionView view = ZORViewInstruction(ip, INT32_MAX, 0);
    switch (view.Arguments) {
    case tZORArgumentList::PassThrough:
        Pointers_ = a.Arguments();
        Count_ = a.Argc;
        break;
    case tZORArgumentList::Expanded: Expand(a, ip + view.FirstOperand, view.Count); break;
    case tZORArgumentList::Registers:
        Pointers_ = Room(view.Count);
        Count_ = view.Count;
        for (int32_t i = 0; i < view.Count; ++i)
            Pointers_[i] = &a.Register(ip[view.FirstOperand + i]);
        break;
    case tZORArgumentList::None: ZOR_UNREACHABLE(); // committed calls have a valid list
    }
}

void tArgumentList::Expand(const tZORActivation& a, const int32_t* pairs, int32_t m) {
    const int32_t extraBase = a.Context->UnnamedRestCount();
    const int32_t extras = a.Argc > extraBase ? a.Argc - extraBase : 0;
    // First the spread arrays' elements, so the pointers into them stay put.
    int32_t total = 0;
    int32_t elementCount = 0;
    for (int32_t j = 0; j < m; ++j) {
        const int32_t kind = pairs[2 * j];
        if (kind == argSpreadArray) {
            const tZORObjectClosure& array = a.Register(pairs[2 * j + 1]).ClosureValue();
            if (!array.Object) ZORThrowError(ZORNullAccess);
            elementCount += ArrayElementCount(array.Object);
        } else {
            total += kind == argSpreadExtra ? extras : 1;
        }
    }
    Elements_.resize(elementCount);
    Pointers_ = Room(total + elementCount);
    int32_t copied = 0;
    for (int32_t j = 0; j < m; ++j) {
        const int32_t kind = pairs[2 * j];
        tZORVariant& value = a.Register(pairs[2 * j + 1]);
        if (kind == argSpreadArray) {
            iZORDispatch2* array = value.AsObjectClosure().Object;
            const int32_t n = CopyOutArrayElements(array, Elements_.data() + copied);
            for (int32_t i = 0; i < n; ++i)
                Pointers_[Count_++] = &Elements_[copied + i];
            copied += n;
        } else if (kind == argSpreadExtra) {
            for (int32_t i = extraBase; i < a.Argc; ++i)
                Pointers_[Count_++] = &a.Argument(i);
        } else {
            Pointers_[Count_++] = &value;
        }
    }
}

[[gnu::noinline]] void Call(const tZORActivation& a, const int32_t* ip) {
    const tZORObjectTarget callee = ZORObjectTarget(a, a.Register(ip[2]));
    tArgumentList args(a, ip);
    ZORThrowFromResult(callee.Object->FuncCall(0, nullptr, nullptr, a.ResultPlace(ip[1]),
                                               args.Count(), args.Pointers(), callee.This),
                       u"");
}

[[gnu::noinline]] void New(const tZORActivation& a, const int32_t* ip) {
    const tZORObjectTarget callee = ZORObjectTarget(a, a.Register(ip[2]));
    tArgumentList args(a, ip);
    iZORDispatch2* created = nullptr;
    ZORThrowFromResult(callee.Object->CreateInstance(0, nullptr, nullptr, &created, args.Count(),
                                                     args.Pointers(), callee.This),
                       u"");
    tZORObjectRef<> owned = tZORObjectRef<>::Adopt(created);
    if (tZORVariant* result = a.ResultPlace(ip[1])) result->SetObject(created, created);
}

// Runs the script function a member value holds, if it holds one, offering `chosen` as
// this-context. The function's this-context is not held: the frame's `this` register is.
bool RunMemberFunction(const tZORVariant* value, iZORDispatch2* chosen, tZORVariant** args,
                       int32_t count, tZORVariant* result) {
    if (!value || !value->IsObject()) return false;
    const tZORObjectClosure& member = value->AsObjectClosure();
    tZORInterCodeContext* const function = tZORInterCodeContext::AsCallableFunction(member.Object);
    if (!function) return false;
    ZORExecuteBody(*function, ZORMemberThis(member, chosen), args, count, result, 0);
    return true;
}

// array.name(args) of a calld. An array keeps the methods it has taken from its class in its
// own members (FuncCall takes one at its first call; index names address elements): a native
// method found there for the call site runs at once, as FuncCall would run it.
tZORResult CallArrayMethod(tZORArrayObject* array, iZORDispatch2* chosen, tZORMemberCache& cache,
                           tZORStringBlock* name, tZORVariant* result, int32_t count,
                           tZORVariant** args) {
    int32_t index;
    if (!ZORIsIndexName(name->BlockText(), index)) {
        iZORDispatch2* bound = chosen;
        const tZORVariant* const value = array->CachedMemberValue(name, cache, bound);
        if (tZORNativeClassMethod* const method = ZORNativeClassMethodIn(value))
            return ZORCallNativeClassMethod(method, value->AsObjectClosure(), bound, result, count,
                                            args);
    }
    return array->FuncCall(0, name->BlockText(), &name->Hint, result, count, args, chosen);
}

// obj.name(args) on one object of a calld, offering `chosen` as this-context. On a plain object
// or a class object, whose named calls are those of a plain object, the call site's cache finds
// the member, and a native method or a script function in it runs at once, without the layers
// of FuncCall in between; an array's native methods run so too; anything else goes through
// FuncCall.
[[gnu::always_inline]] inline tZORResult
CallNamedMember(iZORDispatch2* object, iZORDispatch2* chosen, tZORMemberCache& cache,
                tZORStringBlock* name, tZORVariant* result, int32_t count, tZORVariant** args) {
    tZORCustomObject* holder = tZORCustomObject::AsPlainObject(object);
    if (!holder) holder = tZORNativeClass::AsClassObject(object);
    if (!holder) {
        if (tZORArrayObject* const array = tZORArrayObject::AsArrayObject(object))
            return CallArrayMethod(array, chosen, cache, name, result, count, args);
        return object->FuncCall(0, name->BlockText(), &name->Hint, result, count, args, chosen);
    }
    iZORDispatch2* const caller = chosen;
    const tZORVariant* const value = holder->CachedMemberValue(name, cache, chosen);
    if (tZORNativeClassMethod* const method = ZORNativeClassMethodIn(value))
        return ZORCallNativeClassMethod(method, value->AsObjectClosure(), chosen, result, count,
                                        args);
    if (RunMemberFunction(value, chosen, args, count, result)) return ZOR_OK;
    return holder->CachedFuncCall(0, name, cache, result, count, args, caller);
}

// CallNamedMember as ZORForTarget's operation, inline in it, so that a call of a member's
// native method keeps to one frame.
struct tNamedCall {
    tZORStringBlock* Name;
    tZORVariant* Result;
    int32_t Count;
    tZORVariant** Args;

    [[gnu::always_inline]] tZORResult operator()(iZORDispatch2* object, iZORDispatch2* chosen,
                                                 tZORMemberCache& cache) const {
        return CallNamedMember(object, chosen, cache, Name, Result, Count, Args);
    }
};

// The explicit argument registers of a call instruction with a short list (up to
// ZORLocalArgumentCount), listed in `pointers`.
void ListArgumentRegisters(const tZORActivation& a, const int32_t* ip, int32_t countWord,
                           tZORVariant** pointers) {
    for (int32_t i = 0; i < ip[countWord]; ++i)
        pointers[i] = &a.Register(ip[countWord + 1 + i]);
}

// A string's method called by a calld with a short list and a non-empty name, through the call
// site's cache.
void CallStringMethodAtSite(const tZORActivation& a, const int32_t* ip) {
    constexpr int32_t countWord = ZORCallCountWord(opCallD);
    tZORVariant* args[ZORLocalArgumentCount];
    ListArgumentRegisters(a, ip, countWord, args);
    ZORRunStringMethodAtSite(a.MemberCache(ip, 0), a.Constant(ip[3]).AsStringBlock()->BlockText(),
                             a.Register(ip[2]), ip[countWord], args, a.ResultPlace(ip[1]));
}

// calld and calli: a string calls its string method, an octet has no methods, an object gets
// the call by name (or by index for an integer key of calli).
[[gnu::noinline]] void CallMember(const tZORActivation& a, const int32_t* ip,
                                  const tZORVariant& keyValue, const tZORMemberKey& key) {
    const tZORVariant& target = a.Register(ip[2]);
    tArgumentList args(a, ip);
    tZORVariant* result = a.ResultPlace(ip[1]);
    if (target.IsString() || target.IsOctet()) {
        // A named key's text is passed as it is: no string is made for it on each call.
        const tZORStringRef converted = key.IsIndex ? keyValue.ToString() : tZORStringRef();
        const char16_t* const name = key.IsIndex ? converted.Text() : key.Name;
        if (target.IsOctet()) ZORThrowError(ZORMemberNotFound, {tZORStringRef(name)});
        return ZORCallStringMethod(name, target, args.Count(), args.Pointers(), result);
    }
    const tZORObjectTarget t = ZORObjectTarget(a, target);
    ZORThrowIfFailed(key.IsIndex ? t.Object->FuncCallByIndex(0, key.Index, result, args.Count(),
                                                             args.Pointers(), t.This)
                                 : t.Object->FuncCall(0, key.Name, key.Hint, result, args.Count(),
                                                      args.Pointers(), t.This),
                     key);
}

} // namespace

void ZORRunCallInstruction(const tZORActivation& a, const int32_t* ip) {
    switch (ip[0]) {
    case opCall: return Call(a, ip);
    case opNew: return New(a, ip);
    case opCallD: {
        const tZORVariant& name = a.Constant(ip[3]);
        if (static_cast<uint32_t>(ip[ZORCallCountWord(opCallD)]) <= ZORLocalArgumentCount &&
            a.Register(ip[2]).IsString() && name.IsString() && name.AsStringBlock())
            return CallStringMethodAtSite(a, ip);
        return CallMember(a, ip, name, ZORConstantKey(name, false));
    }
    case opCallI: {
        const tZORVariant& key = a.Register(ip[3]);
        return CallMember(a, ip, key, ZORRegisterKey(key, false));
    }
    default: ZOR_UNREACHABLE(); // the loop sends only the opcodes above
    }
}

void ZORRunNamedCall(const tZORActivation& a, const int32_t* ip, const tZORObjectClosure& target,
                     tZORStringBlock* name) {
    constexpr int32_t countWord = ZORCallCountWord(opCallD);
    const int32_t count = ip[countWord];
    tZORVariant* args[ZORLocalArgumentCount];
    ListArgumentRegisters(a, ip, countWord, args);
    tZORVariant* const result = a.ResultPlace(ip[1]);
    const tZORResult answer =
        ZORForTarget(a, ip, target, a.Self, tNamedCall{name, result, count, args});
    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
}
