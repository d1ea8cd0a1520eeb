// Recognising a constructor that stores its parameters into declared fields, and doing the
// stores on a new instance.
#include "vm/field_constructor.h"

#include "objects/custom_object.h"
#include "vm/class_initializer.h"
#include "vm/code_context.h"
#include "vm/code_reader.h"
#include "vm/executor.h"
#include "vm/native_activation.h"

#include <zor2/exceptions.h>

tZORFieldConstructor::tZORFieldConstructor(const tZORInterCodeContext& constructor,
                                           const tZORClassInitializer& initializer) {
    if (!initializer.Applies() || constructor.RestParameterIndex() >= 0) return;
    const std::vector<int32_t> code = constructor.CompiledCode();
    tZORCodeReader reader(code, constructor);
    // name = parameter: spd %-2.*name, %-(3 + i) through the name lookup, or spde %-1.*name,
    // %-(3 + i) for this.name.
    for (;;) {
        uint32_t flags;
        if (reader.Next(opSPD))
            flags = 0;
        else if (reader.Next(opSPDE))
            flags = ZOR_MF_CREATE;
        else
            break;
        const int32_t target = reader.Word(1);
        const int32_t parameter = -3 - ZORDecodeRegister(reader.Word(3));
        if ((target != ZOREncodeRegister(-2) && target != ZOREncodeRegister(-1)) ||
            !reader.NamingString(2) || reader.Word(3) % ZORVariantScale != 0 || parameter < 0 ||
            parameter >= constructor.ParameterCount())
            return;
        const tZORVariant& name = *reader.Constant(2);
        if (!initializer.DeclaresField(name.AsStringBlock())) return;
        // A second store of a field would find the first one's value, which may be a property.
        for (const tStore& store : Stores_)
            if (ZORStrictEquals(store.Name, name)) return;
        Stores_.push_back({reader.Position(), name, flags, parameter, {}});
        reader.Skip();
    }
    Applies_ = reader.AtPlainEnd();
}

void tZORFieldConstructor::Run(tZORInterCodeContext& constructor, tZORCustomObject& instance,
                               int32_t argc, tZORVariant** args) {
    const tZORNativeActivation activation(constructor, &instance, args, argc);
    int32_t position = 0;
    try {
        for (tStore& store : Stores_) {
            position = store.Position;
            tZORStringBlock* const name = store.Name.AsStringBlock();
            const tZORVariant& value = activation.Register(-3 - store.Parameter);
            ZORThrowFromResult(
                instance.CachedMemberSet(store.Flags, name, store.Cache, &value, &instance),
                name->BlockText());
        }
    } catch (...) {
        ZORRaiseFromInstruction(constructor, position);
    }
}
