// UTF-8 decoding and encoding.
#include <zor2/text.h>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one scalar value at `p`; answers the number of bytes used, 0 when invalid.
size_t DecodeOne(const unsigned char* p, size_t available, char32_t& code) {
    unsigned char lead = p[0];
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (available < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Writes a scalar value at `out` as one or two UTF-16 units; answers the place after them.
char16_t* PutUtf16(char16_t* out, char32_t code) {
    if (code < 0x10000) {
        *out++ = static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
    return out;
}

} // namespace

namespace {

// Decodes the whole text; an invalid byte ends it with a failure (strict) or becomes U+FFFD
// (lenient). No byte
// gives more UTF-16 units than it has bytes, so the text is written into room of the byte count
// and cut to size at the end.
bool Decode(std::string_view narrow, std::u16string& out, bool lenient) {
    out.resize(narrow.size());
    char16_t* const start = out.data();
    char16_t* put = start;
    auto p = reinterpret_cast<const unsigned char*>(narrow.data());
    size_t left = narrow.size();
    while (left) {
        if (*p < 0x80) {
            *put++ = *p++;
            --left;
            continue;
        }
        char32_t code;
        size_t used = DecodeOne(p, left, code);
        if (!used && !lenient) break;
        if (!used) code = kReplacement, used = 1;
        put = PutUtf16(put, code);
        p += used, left -= used;
    }
    out.resize(static_cast<size_t>(put - start));
    return left == 0; // a strict decoding keeps what came before the invalid byte
}

} // namespace

bool ZORDecodeUtf8Strict(std::string_view narrow, std::u16string& out) {
    return Decode(narrow, out, false);
}

std::u16string ZORDecodeUtf8Lenient(std::string_view narrow) {
    std::u16string out;
    Decode(narrow, out, true);
    return out;
}

std::string ZOREncodeUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t code = wide[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::string_view ZORSkipByteOrderMark(std::string_view narrow) {
    return narrow.starts_with("\xEF\xBB\xBF") ? narrow.substr(3) : narrow;
}

std::u16string ZORDecodeScriptText(std::string_view bytes) {
    const std::string_view text = ZORSkipByteOrderMark(bytes);
    return ZORDecodeUtf8Lenient(text.substr(0, text.find('\0')));
}
