// Native classes made from an embedder's description: the members are kept in order and
// registered into each class object made, each class getting member objects of its own (so
// classes made for engines on different threads share no reference count).
#include "objects/native_class.h"

#include <zor2/native.h>

#include <string>
#include <utility>
#include <vector>

// Collects the description of a class through chained calls and turns it into class objects on
// demand. Calls that describe a member append its name, a maker function and its flags to a list;
// Make passes the list to a tZORDefinedNativeClass, whose constructor runs the makers in the order
// of those calls. Make only reads the list, so it can be called again, and a member added between
// two calls appears only in the later class.
struct tZORNativeClassMembers {
    struct tMember {
        std::u16string Name; // empty for the constructor
        std::function<tZORObjectRef<>()> MakeObject;
        uint32_t Flags;
    };
    std::u16string ClassName;
    std::function<iZORNativeInstance*(iZORDispatch2*)> MakeInstanceData;
    std::vector<tMember> Members;
};

namespace {

// Makes a new member object of type tObject from copies of its parts at each call.
template <class tObject, class... tParts>
std::function<tZORObjectRef<>()> MakerOf(tParts... parts) {
    // The parts are captured by value and stay unchanged, so each call copies them into a new
    // object and the maker can run again for the next class.
    return [parts...] { return tZORObjectRef<>::Adopt(new tObject(parts...)); };
}

class tZORDefinedNativeClass : public tZORNativeClass {
public:
    tZORDefinedNativeClass(const tZORNativeClassMembers& members, int32_t classid)
        : tZORNativeClass(members.ClassName.c_str(), classid),
          MakeInstanceData_(members.MakeInstanceData) {
        for (const auto& member : members.Members) {
            // The empty name is replaced by the class name, where CreateInstance looks for the
            // constructor. This path does not go through RegisterConstructor, so
            // RegisteredConstructor() stays null for these classes.
            const char16_t* name = member.Name.empty() ? ClassName().Text() : member.Name.c_str();
            RegisterNativeMember(name, member.MakeObject(), member.Flags);
        }
    }
    iZORNativeInstance* MakeNativeInstance() override {
        // The function receives the class object, not the new instance. Without a function the
        // data is null, and SetUpInstance still registers the slot.
        return MakeInstanceData_ ? MakeInstanceData_(this) : nullptr;
    }

private:
    // A copy of its own, so the class object does not need the definition after Make returns.
    std::function<iZORNativeInstance*(iZORDispatch2*)> MakeInstanceData_;
};

} // namespace

int32_t ZORNativeClassID(const char16_t* classname) {
    return RegisterNativeClassName(classname);
}

// The id is fetched once here, so class objects made from one definition share it.
tZORNativeClassDefinition::tZORNativeClassDefinition(const char16_t* classname)
    : ClassID_(RegisterNativeClassName(classname)),
      Members_(std::make_unique<tZORNativeClassMembers>()) {
    Members_->ClassName = classname;
}

// Defined here because unique_ptr needs the complete tZORNativeClassMembers to delete it.
tZORNativeClassDefinition::~tZORNativeClassDefinition() = default;

tZORNativeClassDefinition& tZORNativeClassDefinition::InstanceData(
    std::function<iZORNativeInstance*(iZORDispatch2* classobject)> make) {
    // A later call replaces the function set before.
    Members_->MakeInstanceData = std::move(make);
    return *this;
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Constructor(tZORNativeFunction function,
                                                                  uint32_t flags) {
    Members_->Members.push_back(
        {u"", MakerOf<tZORNativeCallableFunction>(std::move(function)), flags});
    return *this;
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Method(const char16_t* name,
                                                             tZORNativeFunction function,
                                                             uint32_t flags) {
    Members_->Members.push_back(
        {name, MakerOf<tZORNativeCallableMethod>(std::move(function)), flags});
    return *this;
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Property(const char16_t* name,
                                                               tZORNativeGetter getter,
                                                               tZORNativeSetter setter,
                                                               uint32_t flags) {
    Members_->Members.push_back(
        {name, MakerOf<tZORNativeCallableProperty>(std::move(getter), std::move(setter)), flags});
    return *this;
}

tZORNativeClassDefinition&
tZORNativeClassDefinition::Member(const char16_t* name, tZORObjectRef<> member, uint32_t flags) {
    // Unlike the makers from MakerOf, this one returns the same object each time, so classes made
    // from this definition share the member and its reference count.
    Members_->Members.push_back({name, [member = std::move(member)] { return member; }, flags});
    return *this;
}

tZORNativeClassDefinition& tZORNativeClassDefinition::Finalize() {
    return Method(u"finalize",
                  [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
}

tZORObjectRef<> tZORNativeClassDefinition::Make() const {
    return tZORObjectRef<>::Adopt(new tZORDefinedNativeClass(*Members_, ClassID_));
}
