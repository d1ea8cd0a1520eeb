// tZORSimpleGetSetProperty: a property object around one variant it owns.
#pragma once

#include <zor2/dispatch_base.h>
#include <zor2/variant.h>

// Reading the object itself yields the variant, writing it replaces the variant; any member
// name answers ZOR_ERR_NO_MEMBER.
class tZORSimpleGetSetProperty : public tZORDispatch {
public:
    explicit tZORSimpleGetSetProperty(const tZORVariant& value) : Value_(value) {}

    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult MemberSetByBlock(uint32_t flags, tZORStringBlock* name, const tZORVariant* param,
                                iZORDispatch2* objthis) override;

    const tZORVariant& Value() const { return Value_; }

private:
    tZORVariant Value_;
};
