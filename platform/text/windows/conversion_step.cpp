#include "platform/text/conversion_step.h"

#include <cerrno>
#include <cstring>

// The platform's values, taken before the Win32 macros of the same names exist.
namespace {
constexpr text::CodePage kAnsi = text::CP_ACP, kOem = text::CP_OEMCP, kUtf8 = text::CP_UTF8;
}

#include "platform/bridge/windows_api.h"

static_assert(kAnsi == CP_ACP && kOem == CP_OEMCP && kUtf8 == CP_UTF8);

namespace text {
namespace {

// The program's text is code page 936 whatever the machine's ANSI code page is (a
// Western Windows has 1252), so the conversions name 936 and never CP_ACP.
constexpr UINT kGbk = 936;

// Windows decodes the user-defined areas of code page 936 (AAA1-AFFE, F8A1-FEFE,
// A140-A7A0) to the Private Use Area and encodes it back; glibc rejects both ways.
// Measured over every pair and every BMP unit: that is the only difference between
// the two, so rejecting the Private Use Area here gives glibc's answers exactly.
bool IsPrivateUse(wchar_t unit) {
    return unit >= 0xE000 && unit <= 0xF8FF;
}

std::size_t Rejected(int error, std::size_t& produced) {
    errno = error;
    produced = 0;
    return 0;
}

// The bytes of the character at `in`: as the code page's lead bytes say for 936, as
// the UTF-8 lead byte says for UTF-8 (the system checks the sequence itself).
std::size_t CharacterBytes(CodePage codePage, const char* in) {
    const auto lead = static_cast<unsigned char>(in[0]);
    if (codePage == CP_UTF8) return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
}

}  // namespace

bool CanConvert(CodePage) {
    return ::IsValidCodePage(kGbk) != 0;
}

std::size_t StepToWide(CodePage codePage, const char* in, std::size_t inLeft, char* out,
                       std::size_t outSize, std::size_t& produced) {
    produced = 0;
    if (inLeft == 0) return 0;
    const std::size_t length = CharacterBytes(codePage, in);
    if (length > inLeft) return Rejected(EINVAL, produced);
    const UINT system = codePage == CP_UTF8 ? CP_UTF8 : kGbk;
    wchar_t wide[4];
    const int units =
        ::MultiByteToWideChar(system, MB_ERR_INVALID_CHARS, in, static_cast<int>(length), wide, 4);
    if (units <= 0 || std::size_t(units) * 2 > outSize) return Rejected(EILSEQ, produced);
    if (system == kGbk && IsPrivateUse(wide[0])) return Rejected(EILSEQ, produced);
    std::memcpy(out, wide, std::size_t(units) * 2);
    produced = std::size_t(units) * 2;
    return length;
}

std::size_t StepFromWide(CodePage codePage, const char* in, std::size_t inLeft, char* out,
                         std::size_t outSize, std::size_t& produced) {
    produced = 0;
    if (inLeft < 2) return Rejected(EINVAL, produced);
    wchar_t wide[2];
    std::memcpy(wide, in, 2);
    std::size_t units = 1;
    if (wide[0] >= 0xD800 && wide[0] <= 0xDBFF) {
        if (inLeft < 4) return Rejected(EINVAL, produced);
        std::memcpy(wide + 1, in + 2, 2);
        units = 2;
    }
    if (codePage == CP_UTF8) {
        const int bytes =
            ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, static_cast<int>(units), out,
                                  static_cast<int>(outSize), nullptr, nullptr);
        if (bytes <= 0) return Rejected(EILSEQ, produced);
        produced = std::size_t(bytes);
        return units * 2;
    }
    if (IsPrivateUse(wide[0])) return Rejected(EILSEQ, produced);
    // No best fit: a character 936 cannot hold is rejected, never swapped for a look-alike.
    BOOL usedDefault = FALSE;
    const int bytes =
        ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(units), out,
                              static_cast<int>(outSize), nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return Rejected(EILSEQ, produced);
    produced = std::size_t(bytes);
    return units * 2;
}

}  // namespace text
