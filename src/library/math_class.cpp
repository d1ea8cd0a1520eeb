// The Math class: argument handling, max/min with signed zeros and NaN, round, random, constants.
#include "library/math_class.h"

#include "library/math_random.h"
#include "values/floating_point.h"

#include <bit>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

namespace {

// Builds the Math class object by registering plain functions as static members. Functions of one
// or two arguments come from templates that check the argument count, convert to real and store
// the result, while max and min share one scan that differs in its comparison, start value and
// winning zero. Constants are getters made from bit patterns, with writes denied. The class
// constructor also seeds the source that the random method draws from.
int32_t MathClassID() {
    // The static local registers the name on the first call and gives the same id to later calls.
    static const int32_t id = RegisterNativeClassName(u"Math");
    return id;
}

constexpr uint64_t SignBit = uint64_t{1} << 63;

// Compares the bits because == treats +0 and -0 as equal.
bool IsPositiveZero(double x) {
    return std::bit_cast<uint64_t>(x) == 0;
}
bool IsNegativeZero(double x) {
    return std::bit_cast<uint64_t>(x) == SignBit;
}
// Also true for -0, which x < 0 would miss.
bool HasSignBit(double x) {
    return (std::bit_cast<uint64_t>(x) & SignBit) != 0;
}

// An argument as a real; a real argument is taken as it is, without the general conversion.
double RealArgument(const tZORVariant& argument) {
    return argument.IsReal() ? argument.AsReal() : argument.ToReal();
}

// A method of one real argument. With no result wanted nothing is converted or computed.
template <auto Function>
tZORResult UnaryMethod(tZORVariant* result, int32_t numparams, tZORVariant** param,
                       iZORDispatch2*) {
    ZORMaskFloatingPoint();
    // Checked before the result pointer, so too few arguments are an error even when no result is
    // wanted. Extra arguments are ignored.
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    if (result) *result = Function(RealArgument(*param[0]));
    return ZOR_OK;
}

template <auto Function>
tZORResult BinaryMethod(tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2*) {
    ZORMaskFloatingPoint();
    if (numparams < 2) return ZOR_ERR_ARG_COUNT;
    // C++ does not fix the order in which function arguments are evaluated, so the second
    // conversion may run before the first.
    if (result) *result = Function(RealArgument(*param[0]), RealArgument(*param[1]));
    return ZOR_OK;
}

// The extreme of all arguments, starting from `start`. A NaN ends the scan as the result. The
// zero that wins a tie of zeros (+0 for max, -0 for min) replaces a current value of the other
// sign; any other argument replaces the current value when it `Beats` it.
template <auto Beats, bool (*IsWinningZero)(double)>
tZORResult ExtremeMethod(tZORVariant* result, int32_t numparams, tZORVariant** param,
                         double start) {
    ZORMaskFloatingPoint();
    if (!result) return ZOR_OK;
    double extreme = start;
    for (int32_t i = 0; i < numparams; ++i) {
        double x = RealArgument(*param[i]);
        // Has to come before the comparisons: greater and less are both false for a NaN, so it
        // would be passed over. The break leaves later arguments unconverted.
        if (std::isnan(x)) {
            extreme = x;
            break;
        }
        // For max(-0, +0), -0 beats the starting -infinity, then +0 replaces it because the signs
        // differ, although +0 > -0 is false. For max(5, +0) the signs agree and 5 stays; for
        // max(-3, +0) they differ and +0 correctly replaces -3. The sign test alone therefore
        // settles a winning zero against any current value.
        if (IsWinningZero(x) ? HasSignBit(extreme) != HasSignBit(x) : Beats(x, extreme)) {
            extreme = x;
        }
    }
    *result = extreme;
    return ZOR_OK;
}

// With no arguments the start value itself is the answer, -infinity.
tZORResult Max(tZORVariant* result, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    return ExtremeMethod<std::greater<double>{}, IsPositiveZero>(
        result, numparams, param, -std::numeric_limits<double>::infinity());
}

// Mirrors Max: no arguments give +infinity, and min(+0, -0) gives -0 because -0 is the winning
// zero here.
tZORResult Min(tZORVariant* result, int32_t numparams, tZORVariant** param, iZORDispatch2*) {
    return ExtremeMethod<std::less<double>{}, IsNegativeZero>(
        result, numparams, param, std::numeric_limits<double>::infinity());
}

tZORResult Random(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
    ZORMaskFloatingPoint();
    // The cast makes this a real division instead of an integer one. A draw of 16384 gives about
    // 0.500015, and the top draw, 32767, gives exactly 1.
    if (result) *result = ZORNextMathRandom() / static_cast<double>(ZOR_MATH_RANDOM_MAX);
    return ZOR_OK;
}

// The getter of a constant given by its bits.
template <uint64_t Bits> tZORResult Constant(tZORVariant* result, iZORDispatch2*) {
    ZORMaskFloatingPoint();
    *result = std::bit_cast<double>(Bits);
    return ZOR_OK;
}

} // namespace

tZORNC_Math::tZORNC_Math() : tZORNativeClass(u"Math", MathClassID()) {
    RegisterFinalize();
    // Accepts any arguments and leaves the result untouched.
    RegisterConstructor(
        [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
    // The lambda selects the double version; a bare std::fabs names a set of overloads, which an
    // auto template parameter cannot deduce.
    RegisterMethod(u"abs", UnaryMethod<[](double x) { return std::fabs(x); }>, ZOR_MF_STATIC);
    // An argument outside -1 to 1 gives NaN with a success code, here and in asin.
    RegisterMethod(u"acos", UnaryMethod<[](double x) { return std::acos(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"asin", UnaryMethod<[](double x) { return std::asin(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"atan", UnaryMethod<[](double x) { return std::atan(x); }>, ZOR_MF_STATIC);
    // The first script argument is y and the second x, the order std::atan2 takes.
    RegisterMethod(u"atan2", BinaryMethod<[](double y, double x) { return std::atan2(y, x); }>,
                   ZOR_MF_STATIC);
    RegisterMethod(u"ceil", UnaryMethod<[](double x) { return std::ceil(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"exp", UnaryMethod<[](double x) { return std::exp(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"floor", UnaryMethod<[](double x) { return std::floor(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"log", UnaryMethod<[](double x) { return std::log(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"pow", BinaryMethod<[](double x, double y) { return std::pow(x, y); }>,
                   ZOR_MF_STATIC);
    RegisterMethod(u"max", Max, ZOR_MF_STATIC);
    RegisterMethod(u"min", Min, ZOR_MF_STATIC);
    RegisterMethod(u"random", Random, ZOR_MF_STATIC);
    // Halves round toward positive infinity.
    RegisterMethod(u"round", UnaryMethod<[](double x) { return std::floor(x + 0.5); }>,
                   ZOR_MF_STATIC);
    RegisterMethod(u"sin", UnaryMethod<[](double x) { return std::sin(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"cos", UnaryMethod<[](double x) { return std::cos(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"sqrt", UnaryMethod<[](double x) { return std::sqrt(x); }>, ZOR_MF_STATIC);
    RegisterMethod(u"tan", UnaryMethod<[](double x) { return std::tan(x); }>, ZOR_MF_STATIC);

    RegisterProperty(u"E", Constant<0x4005BF0A8B145769>, ZORDenyPropertyWrite, ZOR_MF_STATIC);
    RegisterProperty(u"LOG2E", Constant<0x3FF71547652B82FE>, ZORDenyPropertyWrite, ZOR_MF_STATIC);
    RegisterProperty(u"LOG10E", Constant<0x3FDBCB7B1526E50E>, ZORDenyPropertyWrite, ZOR_MF_STATIC);
    RegisterProperty(u"LN10", Constant<0x40026BB1BBB55516>, ZORDenyPropertyWrite, ZOR_MF_STATIC);
    RegisterProperty(u"LN2", Constant<0x3FE62E42FEFA39EF>, ZORDenyPropertyWrite, ZOR_MF_STATIC);
    RegisterProperty(u"PI", Constant<0x400921FB54442D18>, ZORDenyPropertyWrite, ZOR_MF_STATIC);
    RegisterProperty(u"SQRT1_2", Constant<0x3FE6A09E667F3BCD>, ZORDenyPropertyWrite, ZOR_MF_STATIC);
    RegisterProperty(u"SQRT2", Constant<0x3FF6A09E667F3BCD>, ZORDenyPropertyWrite, ZOR_MF_STATIC);

    // The random state is per thread, so this seeds the thread that creates the class. The clock
    // counts whole seconds, so two seedings within one second start the same sequence.
    ZORSeedMathRandom(static_cast<uint32_t>(std::time(nullptr)));
}
