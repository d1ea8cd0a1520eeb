// Dictionary objects: missing keys read as void, operators create missing keys, and the native
// data that marks an object as a dictionary.
#include "library/dictionary_object.h"

#include "library/dictionary.h"

#include <zor2/exceptions.h>

#include "values/text_format.h"

#include <vector>

// Layers dictionary behaviour over the general member table. Each override runs the base operation
// first and changes its answer only when that reports a missing member and the caller did not pass
// ZOR_MF_MUST_EXIST: a read gives void, an operator creates the key and runs again, and creating
// an object from the key reports a wrong kind. The native data points back to its owner, and the
// class-name constructor registers the copy embedded in the object.
tZORResult tZORDictionaryNI::Construct(int32_t numparams, tZORVariant**, iZORDispatch2* instance) {
    if (numparams != 0) return ZOR_ERR_ARG_COUNT;
    Owner_ = tZORCustomObject::AsCustomObject(instance);
    return Owner_ ? ZOR_OK : ZOR_ERR_WRONG_CONTEXT;
}

tZORDictionaryObject::tZORDictionaryObject() : tZORCustomObject(3) {
    SetCallFinalize(false);
}

tZORDictionaryObject::tZORDictionaryObject(const tZORStringRef& className)
    : tZORDictionaryObject() {
    AddClassName(className);
    iZORNativeInstance* data = &InlineData_;
    (void)tZORCustomObject::NativeInstanceAccess(ZOR_NI_REGISTER, DictionaryClassID(), &data);
    (void)InlineData_.Construct(0, nullptr, this);
}

tZORDictionaryObject::~tZORDictionaryObject() {
    // InlineData_ is destroyed before the base class part, so its registration has to be dropped
    // here; otherwise the base destructor could still reach a dead member.
    ForgetNativeInstance(&InlineData_);
}

tZORResult tZORDictionaryObject::MemberGet(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, tZORVariant* result,
                                           iZORDispatch2* objthis) {
    return ReadKey(tZORCustomObject::MemberGet(flags, membername, hint, result, objthis), flags,
                   result);
}

tZORResult tZORDictionaryObject::CreateInstance(uint32_t flags, const char16_t* membername,
                                                uint32_t* hint, iZORDispatch2** result,
                                                int32_t numparams, tZORVariant** param,
                                                iZORDispatch2* objthis) {
    tZORResult answer = tZORCustomObject::CreateInstance(flags, membername, hint, result, numparams,
                                                         param, objthis);
    // A missing key counts as void, which is no class to create from, so the caller sees the wrong
    // kind of value instead of a missing member.
    return MissingKeyAllowed(answer, flags) ? ZOR_ERR_WRONG_KIND : answer;
}

tZORResult tZORDictionaryObject::MemberOperate(uint32_t flags, const char16_t* membername,
                                               uint32_t* hint, tZORVariant* result,
                                               const tZORVariant* param, iZORDispatch2* objthis) {
    tZORResult answer =
        tZORCustomObject::MemberOperate(flags, membername, hint, result, param, objthis);
    if (!MissingKeyAllowed(answer, flags)) return answer;
    tZORVariant empty;
    // The key has to exist, holding void, before the operator can run again. If creating it fails,
    // that error is returned and there is no second try.
    tZORResult created = MemberSet(ZOR_MF_CREATE, membername, hint, &empty, objthis);
    if (created.Failed()) return created;
    return tZORCustomObject::MemberOperate(flags, membername, hint, result, param, objthis);
}

tZORStringBlock* ZORKeyNameBlock(const tZORVariant& key) {
    if (key.IsString()) return key.AsStringBlock();
    if (key.IsVoid()) return nullptr;
    ZORThrowVariantError(ZORVariantConvertError, {ToDebugText(key), tZORStringRef(u"string")});
}
