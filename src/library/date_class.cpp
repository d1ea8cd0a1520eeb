// The Date class's constructor and members.
#include "library/date_class.h"

#include "library/date_parser.h"
#include "library/date_time.h"
#include "values/text_format.h"

#include <zor2/exceptions.h>

#include <algorithm>
#include <ctime>

namespace {

int32_t DateClassID() {
    static const int32_t id = RegisterNativeClassName(u"Date");
    return id;
}

tZORNI_Date* DateOf(iZORDispatch2* objthis) {
    return ZORGetNativeInstance<tZORNI_Date>(objthis, DateClassID());
}

// A calendar field from an integer argument less `bias`, wrapped into 32 bits as the C library
// stores it.
int ToField(int64_t value, int bias = 0) {
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value) - bias));
}

// The time assembled from local fields; a failed assembly raises ZORInvalidValueForTimestamp.
int64_t AssembleOrThrow(const std::tm& fields) {
    const int64_t time = ZORAssembleLocalTime(fields);
    if (time < 0) ZORThrowError(ZORInvalidValueForTimestamp);
    return time;
}

// The time a date string writes; a value that is not a string raises the conversion error.
int64_t ParseText(const tZORVariant& text) {
    if (!text.IsString()) {
        ZORThrowVariantError(ZORVariantConvertError, {ToDebugText(text), tZORStringRef(u"string")});
    }
    return ZORParseDateString(text.ToString().Text());
}

// Year (always converted), then month, day, hours, minutes and seconds when given and not
// void; month 0, day 1 and zero times by default; the platform decides daylight saving.
int64_t AssembleFromArguments(int32_t numparams, tZORVariant** param) {
    static int std::tm::*const optional_fields[] = {
        &std::tm::tm_mon, &std::tm::tm_mday, &std::tm::tm_hour, &std::tm::tm_min, &std::tm::tm_sec};
    std::tm fields{};
    fields.tm_year = ToField(param[0]->ToInteger(), 1900);
    fields.tm_mday = 1;
    fields.tm_isdst = -1;
    const int32_t given = std::min(numparams, 6);
    for (int32_t i = 1; i < given; ++i) {
        if (!param[i]->IsVoid()) fields.*optional_fields[i - 1] = ToField(param[i]->ToInteger());
    }
    return AssembleOrThrow(fields);
}

tZORResult Construct(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    tZORNI_Date* date;
    const tZORResult constructed =
        ZORConstructNativeInstance(DateClassID(), numparams, param, objthis, date);
    if (constructed.Failed()) return constructed;
    if (numparams == 0) {
        date->Time = ZORCurrentTime();
    } else if (param[0]->IsString()) {
        date->Time = ParseText(*param[0]);
    } else {
        date->Time = AssembleFromArguments(numparams, param);
    }
    return ZOR_OK;
}

// Breaks the time down, replaces one field with the argument less `Bias`, keeps the
// daylight-saving flag, and stores the assembly; a failed assembly keeps the previous time.
template <int std::tm::*Field, int Bias = 0>
tZORResult SetField(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    tZORNI_Date* date = DateOf(objthis);
    if (!date) return ZOR_ERR_WRONG_CONTEXT;
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    std::tm fields = ZORBreakDownLocalTime(date->Time);
    fields.*Field = ToField(param[0]->ToInteger(), Bias);
    date->Time = AssembleOrThrow(fields);
    return ZOR_OK;
}

// One field of the local breakdown, plus `Bias`.
template <int std::tm::*Field, int Bias = 0>
tZORResult GetField(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
    tZORNI_Date* date = DateOf(objthis);
    if (!date) return ZOR_ERR_WRONG_CONTEXT;
    const std::tm fields = ZORBreakDownLocalTime(date->Time);
    if (result) *result = int64_t{fields.*Field} + Bias;
    return ZOR_OK;
}

// Milliseconds to whole seconds, truncating toward zero; any time is kept.
tZORResult SetTime(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    tZORNI_Date* date = DateOf(objthis);
    if (!date) return ZOR_ERR_WRONG_CONTEXT;
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    date->Time = param[0]->ToInteger() / 1000;
    return ZOR_OK;
}

tZORResult GetTime(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
    tZORNI_Date* date = DateOf(objthis);
    if (!date) return ZOR_ERR_WRONG_CONTEXT;
    if (result) *result = date->Time * 1000;
    return ZOR_OK;
}

// Minutes west of UTC of the local standard time; needs no Date instance.
tZORResult GetTimezoneOffset(tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
    if (result) *result = ZORLocalStandardOffsetWest() / 60;
    return ZOR_OK;
}

// The time becomes that of the date string; it is kept when the string does not parse.
tZORResult Parse(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    tZORNI_Date* date = DateOf(objthis);
    if (!date) return ZOR_ERR_WRONG_CONTEXT;
    if (numparams < 1) return ZOR_ERR_ARG_COUNT;
    date->Time = ParseText(*param[0]);
    return ZOR_OK;
}

} // namespace

tZORNC_Date::tZORNC_Date() : tZORNativeClass(u"Date", DateClassID()) {
    RegisterFinalize();
    RegisterConstructor(Construct);
    RegisterMethod(u"setYear", SetField<&std::tm::tm_year, 1900>);
    RegisterMethod(u"setMonth", SetField<&std::tm::tm_mon>);
    RegisterMethod(u"setDate", SetField<&std::tm::tm_mday>);
    RegisterMethod(u"setHours", SetField<&std::tm::tm_hour>);
    RegisterMethod(u"setMinutes", SetField<&std::tm::tm_min>);
    RegisterMethod(u"setSeconds", SetField<&std::tm::tm_sec>);
    RegisterMethod(u"setTime", SetTime);
    RegisterMethod(u"getDate", GetField<&std::tm::tm_mday>);
    RegisterMethod(u"getDay", GetField<&std::tm::tm_wday>);
    RegisterMethod(u"getHours", GetField<&std::tm::tm_hour>);
    RegisterMethod(u"getMinutes", GetField<&std::tm::tm_min>);
    RegisterMethod(u"getMonth", GetField<&std::tm::tm_mon>);
    RegisterMethod(u"getSeconds", GetField<&std::tm::tm_sec>);
    RegisterMethod(u"getTime", GetTime);
    RegisterMethod(u"getTimezoneOffset", GetTimezoneOffset);
    RegisterMethod(u"getYear", GetField<&std::tm::tm_year, 1900>);
    RegisterMethod(u"parse", Parse);
}
