// Native classes made from an embedder's description: the members are kept in order and
// registered into each class object made.
#include "objects/native_class.h"

#include <zor2/native.h>

#include <string>
#include <utility>
#include <vector>

struct tZORNativeClassMembers {
    struct tMember {
        std::u16string Name; // empty for the constructor
        tZORObjectRef<> Object;
        uint32_t Flags;
    };
    std::u16string ClassName;
    std::function<iZORNativeInstance*()> MakeInstanceData;
    std::vector<tMember> Members;
};

namespace {

class tZORDefinedNativeClass : public tZORNativeClass {
public:
    tZORDefinedNativeClass(const tZORNativeClassMembers& members, int32_t classid)
        : tZORNativeClass(members.ClassName.c_str(), classid),
          MakeInstanceData_(members.MakeInstanceData) {
        for (const auto& member : members.Members) {
            const char16_t* name = member.Name.empty() ? ClassName().Text() : member.Name.c_str();
            RegisterNativeMember(name, member.Object, member.Flags);
        }
    }
    iZORNativeInstance* MakeNativeInstance() override {
        return MakeInstanceData_ ? MakeInstanceData_() : nullptr;
    }

private:
    std::function<iZORNativeInstance*()> MakeInstanceData_;
};

} // namespace

int32_t ZORNativeClassID(const char16_t* classname) {
    return RegisterNativeClassName(classname);
}

tZORNativeClassDefinition::tZORNativeClassDefinition(const char16_t* classname)
    : ClassID_(RegisterNativeClassName(classname)),
      Members_(std::make_unique<tZORNativeClassMembers>()) {
    Members_->ClassName = classname;
}

tZORNativeClassDefinition::~tZORNativeClassDefinition() = default;

tZORNativeClassDefinition&
tZORNativeClassDefinition::InstanceData(std::function<iZORNativeInstance*()> make) {
    Members_->MakeInstanceData = std::move(make);
    return *this;
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Constructor(tZORNativeFunction function,
                                                                  uint32_t flags) {
    Members_->Members.push_back(
        {u"", tZORObjectRef<>::Adopt(new tZORNativeCallableFunction(std::move(function))), flags});
    return *this;
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Method(const char16_t* name,
                                                             tZORNativeFunction function,
                                                             uint32_t flags) {
    return Member(name, tZORObjectRef<>::Adopt(new tZORNativeCallableMethod(std::move(function))),
                  flags);
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Property(const char16_t* name,
                                                               tZORNativeGetter getter,
                                                               tZORNativeSetter setter,
                                                               uint32_t flags) {
    return Member(name,
                  tZORObjectRef<>::Adopt(
                      new tZORNativeCallableProperty(std::move(getter), std::move(setter))),
                  flags);
}

tZORNativeClassDefinition&
tZORNativeClassDefinition::Member(const char16_t* name, tZORObjectRef<> member, uint32_t flags) {
    Members_->Members.push_back({name, std::move(member), flags});
    return *this;
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Finalize() {
    return Method(u"finalize",
                  [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
}

tZORObjectRef<> tZORNativeClassDefinition::Make() const {
    return tZORObjectRef<>::Adopt(new tZORDefinedNativeClass(*Members_, ClassID_));
}
