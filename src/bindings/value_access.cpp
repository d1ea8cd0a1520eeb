// The engine-side parts of typed reads: the kind error, array elements, object members, and
// new arrays and dictionaries.
#include <zor2/bind_values.h>

#include "library/array.h"
#include "library/dictionary.h"
#include "library/dictionary_object.h"
#include "values/text_format.h"

void ZORThrowKindError(const tZORVariant& value, const char16_t* expected) {
    ZORThrowVariantError(ZORVariantConvertError, {ToDebugText(value), tZORStringRef(expected)});
}

// Collects the members in enumeration order; a null object throws before the enumeration starts.
std::vector<tZORMember> ZORMembers(const tZORVariant& object) {
    iZORDispatch2* holder = object.ClosureValue().Object;
    if (!holder) ZORThrowError(ZORNullAccess);
    std::vector<tZORMember> members;
    ZOREnumerateMembersDirect(holder, [&](const tZORVariant& name, uint32_t flags,
                                          const tZORVariant& value) {
        // Leaves a hidden member out of the list; this ends only the callback for that member.
        if (flags & ZOR_MF_HIDDEN) return;
        const tZORStringRef text = name.ToString();
        // The explicit length keeps a name with an embedded null character whole.
        members.push_back({std::u16string(text.Text(), static_cast<size_t>(text.Length())), value});
    });
    return members;
}

// The vector gets its full size first because the copy writes through a bare pointer into existing
// variants: 3 elements start as 3 voids, then receive the array's values.
std::vector<tZORVariant> ZORArrayElements(const tZORVariant& array) {
    iZORDispatch2* object = array.ClosureValue().Object;
    std::vector<tZORVariant> elements(static_cast<size_t>(ArrayElementCount(object)));
    CopyOutArrayElements(object, elements.data());
    return elements;
}

tZORObjectRef<> ZORNewArray() {
    return NewArrayObject();
}

tZORObjectRef<> ZORNewDictionary() {
    return NewDictionaryObject();
}
