// Cursor images and .cur/.ico files (a skin's files a user may replace), decoded from
// any bytes. Properties: a cursor that is made has an image size, and it is destroyed
// as a cursor of its own (not a shared one).

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_target.h"
#include "platform/fs/files.h"
#include "platform/win/cursors.h"

namespace {

std::string scratchFile;

void CheckCursor(win::HCURSOR cursor) {
    if (!cursor) return;
    const win::SIZE size = win::GetCursorImageSize(cursor);
    FUZZ_CHECK(size.cx > 0 && size.cy > 0, "a made cursor has an image size");
    FUZZ_CHECK(win::DestroyCursor(cursor), "a made cursor is the caller's to destroy");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Cursors are pixmaps, which need the toolkit's application; no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(*argc, *argv);
    char folder[] = "/tmp/velmorandis-fuzz-cursor-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    scratchFile = std::string(folder) + "/pointer.cur";
    std::atexit([] {
        std::remove(scratchFile.c_str());
        rmdir(scratchFile.substr(0, scratchFile.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t how = data[0] % 3;
    const std::uint8_t* bytes = data + 1;
    const auto count = static_cast<win::DWORD>(size - 1);
    if (how == 2) {
        FUZZ_CHECK(fs::WriteWholeFile(scratchFile, std::string(fuzz::AsText(bytes, count))),
                   "scratch file written");
        CheckCursor(win::LoadCursorFromFile(scratchFile));
    } else {
        CheckCursor(win::CreateIconFromResource(bytes, count, how == 0, 0x30000));
    }
    return 0;
}
