// Array sorting: choosing the ordering and running the stable or unstable sort.
#include "library/array_sort.h"

#include <zor2/exceptions.h>

#include "library/array_methods.h"
#include "library/array_sort_algorithms.h"
#include "values/variant_operators.h"

#include <string_view>

namespace {

std::u16string_view View(const tZORStringRef& text) {
    return {text.Text(), static_cast<size_t>(text.Length())};
}

// "0" and "9": two strings compare as the numbers they read as, anything else as it is.
bool NumericLess(const tZORVariant& x, const tZORVariant& y) {
    if (!x.IsString() || !y.IsString()) return ZORLessThan(x, y);
    tZORVariant a(x), b(y);
    a.ToNumberInPlace();
    b.ToNumberInPlace();
    return ZORLessThan(a, b);
}

// "a" and "z": two strings compare as they are, anything else by its string form.
bool TextLess(const tZORVariant& x, const tZORVariant& y) {
    if (x.IsString() && y.IsString()) return ZORLessThan(x, y);
    return View(x.ToString()) < View(y.ToString());
}

// Calls the comparison function; its answer's truth says whether x comes first.
class tZORFunctionOrder {
public:
    explicit tZORFunctionOrder(const tZORObjectClosure& function) : Function_(function) {}

    bool operator()(const tZORVariant& x, const tZORVariant& y) const {
        if (!Function_.Object) ZORThrowError(ZORNullAccess);
        tZORVariant a(x), b(y);
        tZORVariant* args[] = {&a, &b};
        tZORVariant answer;
        iZORDispatch2* objthis = Function_.ChooseThis(nullptr);
        ZORThrowFromResult(
            Function_.Object->FuncCall(0, nullptr, nullptr, &answer, 2, args, objthis));
        return answer.ToBoolean();
    }

private:
    const tZORObjectClosure& Function_;
};

template <class Less> void Run(tZORArrayItems::tDetached& items, bool stable, Less less) {
    if (stable) {
        ZORStableSort(items.begin(), items.size(), less);
    } else {
        ZORIntroSort(items.begin(), items.size(), less);
    }
}

} // namespace

void ZORSortArray(tZORArrayNI& array, const tZORVariant* mode, bool stable) {
    tZORVariant function;
    char16_t order = u'+';
    if (mode && mode->IsObject()) {
        function = *mode;
        order = 0;
    } else if (mode && !mode->IsVoid()) {
        tZORStringRef text = mode->ToString();
        char16_t first = text.IsEmpty() ? 0 : static_cast<char16_t>(text.Text()[0] & 0xFF);
        if (std::u16string_view(u"+-09az").find(first) != std::u16string_view::npos) {
            order = first;
        }
    }
    if (array.Items.size() < 2) return;

    // The elements are taken out while the sort runs: a comparison function sees an empty array.
    tZORArrayItems::tDetached items;
    array.Items.DetachAll(items);
    struct tPutBack {
        tZORArrayItems::tDetached& Items;
        tZORArrayNI& Array;
        ~tPutBack() { Array.Items.Reattach(Items); }
    } putBack{items, array};

    using V = const tZORVariant&;
    switch (order) {
    case u'+': Run(items, stable, [](V x, V y) { return ZORLessThan(x, y); }); break;
    case u'-': Run(items, stable, [](V x, V y) { return ZORGreaterThan(x, y); }); break;
    case u'0': Run(items, stable, [](V x, V y) { return NumericLess(x, y); }); break;
    case u'9': Run(items, stable, [](V x, V y) { return NumericLess(y, x); }); break;
    case u'a': Run(items, stable, [](V x, V y) { return TextLess(x, y); }); break;
    case u'z': Run(items, stable, [](V x, V y) { return TextLess(y, x); }); break;
    default: Run(items, stable, tZORFunctionOrder(function.AsObjectClosure())); break;
    }
}

namespace ZORArrayMethods {

void Sort(const tZORArrayCall& call) {
    const bool stable = call.Has(1) && call.Arg(1).ToBoolean();
    ZORSortArray(call.Array, call.Count >= 1 ? call.Param[0] : nullptr, stable);
}

} // namespace ZORArrayMethods
