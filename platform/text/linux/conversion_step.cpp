/*
 * Runs the conversion steps on glibc's iconv. Each call picks this thread's descriptor for its
 * direction and code page, resets its shift state, and lets iconv convert as much of the input as
 * fits in the output. The bytes read and written are worked out from how far iconv moved its
 * pointers. UTF-8 gets its own descriptors, and every other code page value uses CP936.
 */
#include "platform/text/conversion_step.h"

#include <iconv.h>

namespace text {
namespace {

// An iconv descriptor, opened once per thread and direction: descriptors carry
// shift state and may not be shared between threads.
class Converter {
  public:
    // A failed iconv_open leaves the handle at (iconv_t)-1. Valid() reports that, and the
    // destructor then closes nothing.
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return handle != reinterpret_cast<iconv_t>(-1); }

    std::size_t Step(const char* in, std::size_t inLeft, char* out, std::size_t outSize,
                     std::size_t& produced) {
        // Null buffers reset the shift state, so that each step starts fresh whatever the last one
        // left behind.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in);
        std::size_t left = inLeft;
        char* outPtr = out;
        std::size_t outLeft = outSize;
        // The return value is not read. When iconv stops on an invalid or cut-off sequence, errno
        // stays as iconv set it, and the pointer moves tell the caller how far it got.
        iconv(handle, &inPtr, &left, &outPtr, &outLeft);
        produced = outSize - outLeft;
        return inLeft - left;
    }

  private:
    iconv_t handle;
};

// CP_ACP, CP_OEMCP and CP_GBK all land on the CP936 descriptor.
Converter& ToWide(CodePage codePage) {
    thread_local Converter fromGbk("UTF-16LE", "CP936");
    thread_local Converter fromUtf8("UTF-16LE", "UTF-8");
    return codePage == CP_UTF8 ? fromUtf8 : fromGbk;
}

Converter& FromWide(CodePage codePage) {
    thread_local Converter toGbk("CP936", "UTF-16LE");
    thread_local Converter toUtf8("UTF-8", "UTF-16LE");
    return codePage == CP_UTF8 ? toUtf8 : toGbk;
}

}  // namespace

// Opens both directions' descriptors for the calling thread, if they are not open yet.
bool CanConvert(CodePage codePage) {
    return ToWide(codePage).Valid() && FromWide(codePage).Valid();
}

std::size_t StepToWide(CodePage codePage, const char* in, std::size_t inLeft, char* out,
                       std::size_t outSize, std::size_t& produced) {
    return ToWide(codePage).Step(in, inLeft, out, outSize, produced);
}

std::size_t StepFromWide(CodePage codePage, const char* in, std::size_t inLeft, char* out,
                         std::size_t outSize, std::size_t& produced) {
    return FromWide(codePage).Step(in, inLeft, out, outSize, produced);
}

}  // namespace text
