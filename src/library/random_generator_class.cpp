// The RandomGenerator class: seeding, the draw methods and serializing the state.
#include "library/random_generator_class.h"

#include "library/dictionary.h"
#include "library/random_generator_state.h"

#include <array>
#include <bit>
#include <ctime>

namespace {

int32_t RandomGeneratorClassID() {
    static const int32_t id = RegisterNativeClassName(u"RandomGenerator");
    return id;
}

tZORNI_RandomGenerator* InstanceOf(iZORDispatch2* objthis) {
    return ZORGetNativeInstance<tZORNI_RandomGenerator>(objthis, RandomGeneratorClassID());
}

// No argument: seeded by the current time in seconds (low 32 bits). An object: restored from
// its saved state, the old generator staying in place when that fails. Anything else: the
// 64-bit integer's low and high words as a two-word key.
void Randomize(tZORNI_RandomGenerator& instance, int32_t numparams, tZORVariant** param) {
    if (numparams == 0) {
        instance.Generator =
            std::make_unique<tZORMersenneTwister>(static_cast<uint32_t>(std::time(nullptr)));
    } else if (param[0]->IsObject()) {
        tZORMersenneTwisterData record = ZORReadTwisterRecord(param[0]->AsObjectClosure());
        instance.Generator = std::make_unique<tZORMersenneTwister>(record);
    } else {
        uint64_t n = static_cast<uint64_t>(param[0]->ToInteger());
        std::array<uint32_t, 2> key{static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32)};
        instance.Generator = std::make_unique<tZORMersenneTwister>(std::span<const uint32_t>(key));
    }
}

tZORResult Construct(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    tZORNI_RandomGenerator* instance;
    tZORResult constructed =
        ZORConstructNativeInstance(RandomGeneratorClassID(), numparams, param, objthis, instance);
    if (constructed.Failed()) return constructed;
    Randomize(*instance, numparams, param);
    return ZOR_OK;
}

tZORResult RandomizeMethod(tZORVariant*, int32_t numparams, tZORVariant** param,
                           iZORDispatch2* objthis) {
    tZORNI_RandomGenerator* instance = InstanceOf(objthis);
    if (!instance) return ZOR_ERR_WRONG_CONTEXT;
    Randomize(*instance, numparams, param);
    return ZOR_OK;
}

// A draw method: `Value` makes the result from the generator, drawing its words even when no
// result is wanted; without a generator the result is `Value` of none.
template <tZORVariant (*Value)(tZORMersenneTwister*)>
tZORResult DrawMethod(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
    tZORNI_RandomGenerator* instance = InstanceOf(objthis);
    if (!instance) return ZOR_ERR_WRONG_CONTEXT;
    tZORVariant value = Value(instance->Generator.get());
    if (result) *result = std::move(value);
    return ZOR_OK;
}

// Two words, the first drawn as the low half.
uint64_t DrawTwoWords(tZORMersenneTwister& generator) {
    uint64_t low = generator.DrawWord();
    uint64_t high = generator.DrawWord();
    return (high << 32) | low;
}

// 52 random bits as the fraction of a double in [1, 2), minus one.
tZORVariant RandomReal(tZORMersenneTwister* generator) {
    if (!generator) return tZORVariant(0.0);
    uint64_t words = DrawTwoWords(*generator);
    uint64_t bits = (words & 0x000FFFFFFFFFFFFFu) | 0x3FF0000000000000u;
    return tZORVariant(std::bit_cast<double>(bits) - 1.0);
}

tZORVariant Random32(tZORMersenneTwister* generator) {
    return tZORVariant(int64_t{generator ? generator->DrawWord() : 0});
}

tZORVariant Random63(tZORMersenneTwister* generator) {
    uint64_t words = generator ? DrawTwoWords(*generator) : 0;
    return tZORVariant(static_cast<int64_t>(words & 0x7FFFFFFFFFFFFFFFu));
}

tZORVariant Random64(tZORMersenneTwister* generator) {
    return tZORVariant(static_cast<int64_t>(generator ? DrawTwoWords(*generator) : 0));
}

// A new Dictionary holding the state, as an object value bound to itself.
tZORResult Serialize(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
    tZORNI_RandomGenerator* instance = InstanceOf(objthis);
    if (!instance) return ZOR_ERR_WRONG_CONTEXT;
    if (!result || !instance->Generator) return ZOR_OK;
    tZORObjectRef<> dictionary = NewDictionaryObject();
    ZORWriteTwisterRecord(instance->Generator->Record(), dictionary.Get());
    result->SetObject(dictionary.Get(), dictionary.Get());
    return ZOR_OK;
}

} // namespace

tZORNC_RandomGenerator::tZORNC_RandomGenerator()
    : tZORNativeClass(u"RandomGenerator", RandomGeneratorClassID()) {
    RegisterFinalize();
    RegisterConstructor(Construct);
    RegisterMethod(u"randomize", RandomizeMethod);
    RegisterMethod(u"random", DrawMethod<RandomReal>);
    RegisterMethod(u"random32", DrawMethod<Random32>);
    RegisterMethod(u"random63", DrawMethod<Random63>);
    RegisterMethod(u"random64", DrawMethod<Random64>);
    RegisterMethod(u"serialize", Serialize);
}
