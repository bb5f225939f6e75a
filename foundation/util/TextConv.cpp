// Conversions between UTF-8, UTF-16 and GBK on glibc iconv ("CP936" is GBK with the euro sign).
#include "TextConv.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr const char* kAnsi = "CP936";
constexpr const char* kUtf8 = "UTF-8";

// One iconv handle per thread and direction, opened on first use and closed when the thread ends.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_handle != Invalid())
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts inputBytes bytes into *out (replaced). unitSize is the size of one input unit,
    // the step taken over an input unit that cannot be converted; replacement is what is
    // written in its place. False only when the handle could not be opened.
    bool Run(const char* input, size_t inputBytes, size_t unitSize, const std::string& replacement, std::string* out);

private:
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t m_handle;
};

// True when the input at p is a UTF-16 surrogate pair (an unmappable pair is skipped as one character).
bool IsSurrogatePair(const char* p, size_t left)
{
    if (left < 4)
        return false;
    char16_t first, second;
    std::memcpy(&first, p, 2);
    std::memcpy(&second, p + 2, 2);
    return first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF;
}

bool Converter::Run(const char* input, size_t inputBytes, size_t unitSize, const std::string& replacement,
                    std::string* out)
{
    out->clear();
    if (m_handle == Invalid())
        return false;
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input);
    size_t inLeft = inputBytes;
    // Four bytes per input byte covers every direction used here (GBK to UTF-8 needs 3/2).
    out->resize(inputBytes * 4 + 8);
    size_t written = 0;
    while (inLeft > 0) {
        char* dst = out->data() + written;
        size_t dstLeft = out->size() - written;
        size_t rc = iconv(m_handle, &in, &inLeft, &dst, &dstLeft);
        written = out->size() - dstLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out->resize(out->size() * 2);
            continue;
        }
        // EILSEQ (not convertible) or EINVAL (cut at the end): the default character in its place.
        size_t skip = (unitSize == 2 && IsSurrogatePair(in, inLeft)) ? 4 : unitSize;
        if (skip > inLeft)
            skip = inLeft;
        in += skip;
        inLeft -= skip;
        if (out->size() - written < replacement.size())
            out->resize(out->size() * 2 + replacement.size());
        std::memcpy(out->data() + written, replacement.data(), replacement.size());
        written += replacement.size();
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
    }
    out->resize(written);
    return true;
}

std::string Utf16Bytes(char16_t unit)
{
    return std::string(reinterpret_cast<const char*>(&unit), sizeof unit);
}

void ToWide(Converter& converter, const char* bytes, size_t length, char16_t replacement, std::u16string* out)
{
    std::string raw;
    converter.Run(bytes, length, 1, Utf16Bytes(replacement), &raw);
    out->assign(raw.size() / 2, u'\0');
    if (!raw.empty())
        std::memcpy(out->data(), raw.data(), raw.size());
}

void FromWide(Converter& converter, const char16_t* units, size_t length, const std::string& replacement,
              std::string* out)
{
    std::string result;
    converter.Run(reinterpret_cast<const char*>(units), length * sizeof(char16_t), sizeof(char16_t), replacement,
                  &result);
    out->swap(result);
}

}  // namespace

void Utf8ToWide(const char* bytes, size_t length, std::u16string* out)
{
    thread_local Converter converter(kUtf16, kUtf8);
    ToWide(converter, bytes, length, u'\xFFFD', out);
}

void WideToUtf8(const char16_t* units, size_t length, std::string* out)
{
    thread_local Converter converter(kUtf8, kUtf16);
    FromWide(converter, units, length, "\xEF\xBF\xBD", out);
}

void AnsiToWide(const char* bytes, size_t length, std::u16string* out)
{
    thread_local Converter converter(kUtf16, kAnsi);
    ToWide(converter, bytes, length, u'?', out);
}

void WideToAnsi(const char16_t* units, size_t length, std::string* out)
{
    thread_local Converter converter(kAnsi, kUtf16);
    FromWide(converter, units, length, "?", out);
}

void Utf8ToAnsi(const char* bytes, size_t length, std::string* out)
{
    std::u16string wide;
    Utf8ToWide(bytes, length, &wide);
    WideToAnsi(wide.data(), wide.size(), out);
}

void AnsiToUtf8(const char* bytes, size_t length, std::string* out)
{
    std::u16string wide;
    AnsiToWide(bytes, length, &wide);
    WideToUtf8(wide.data(), wide.size(), out);
}

std::string Utf8ToAnsi(const std::string& text)
{
    std::string out;
    Utf8ToAnsi(text.data(), text.size(), &out);
    return out;
}

std::string AnsiToUtf8(const std::string& text)
{
    std::string out;
    AnsiToUtf8(text.data(), text.size(), &out);
    return out;
}

size_t GbkPrefixLength(const char* text, size_t limit)
{
    size_t at = 0;
    while (text[at] && at < limit) {
        const bool lead = static_cast<unsigned char>(text[at]) >= 0x81 && static_cast<unsigned char>(text[at]) <= 0xFE;
        const size_t width = lead && text[at + 1] ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    return at;
}
