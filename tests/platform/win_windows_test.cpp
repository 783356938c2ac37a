// What the Windows backend of the window system does of its own: messages reach the
// chain through Win32's queue and the one window procedure, with characters and
// windows turned into the program's; one copy per session; precise timers in the
// loop's wait.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/files.h"
#include "platform/win/cursors.h"
#include "platform/win/input.h"
#include "platform/win/precise_timer.h"
#include "platform/win/single_instance.h"
#include "platform/win/timers.h"
#include "platform/win/window.h"
#include "temp_dir.h"
#include "wait.h"

namespace support {
// Runs this program as a second copy claiming `name`; its exit
// code, or -1 when it could not be started or did not end (win32_probes.cpp).
int RunSecondCopy(const std::string& name);
unsigned long CurrentProcessId();
}  // namespace support

namespace {

constexpr const char* kSecondCopyVariable = "VELMORANDIS_TEST_SECOND_COPY";

// Started again as the second copy, this program claims the name it is given and
// ends before any test: 0 when it found the first copy and handed over, 3 when it took
// the name itself.
class SecondCopy : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* name = std::getenv(kSecondCopyVariable);
        if (name && *name) std::exit(win::ClaimSingleInstance(name, {}) ? 3 : 0);
    }
};
::testing::Environment* const secondCopy = ::testing::AddGlobalTestEnvironment(new SecondCopy);

using Clock = std::chrono::steady_clock;

// Posted, a message goes through Win32's queue and the window procedure to the chain:
// the procedure installed last first, then the one it replaced. A character posted as
// UTF-16 reaches the chain as its code page 936 bytes, lead byte first.
TEST(WindowsWindows, PostedMessagesReachTheWholeChainAndCharactersArriveAsAnsiBytes) {
    std::vector<std::string> seen;
    const win::UINT probe = win::WM_APP + 3;
    const win::HWND hwnd = win::CreateWindowEx(
        0, "chain", win::WS_POPUP, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == probe) seen.push_back("first " + std::to_string(w));
            if (message == win::WM_CHAR) seen.push_back("char " + std::to_string(w));
            return win::DefWindowProc(h, message, w, l);
        });
    ASSERT_TRUE(win::IsWindow(hwnd));
    win::WNDPROC previous;
    previous = win::SetWindowProc(
        hwnd, [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == probe) seen.push_back("second " + std::to_string(w));
            return win::CallWindowProc(previous, h, message, w, l);
        });
    std::thread worker([&] { win::PostMessage(hwnd, probe, 7, 0); });
    worker.join();
    ASSERT_TRUE(win::PostMessage(hwnd, win::WM_CHAR, 0x4E2D, 0));  // 中, GBK D6 D0
    ASSERT_TRUE(win::PostMessage(hwnd, win::WM_CHAR, 'a', 0));
    ASSERT_TRUE(support::WaitFor([&] { return seen.size() == 5; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"second 7", "first 7", "char 214", "char 208",
                                              "char 97"}));
    win::DestroyWindow(hwnd);
}

// Keys pressed with Alt come from Win32 as WM_SYSKEYDOWN/UP (numbers the platform does
// not name); the chain gets them as WM_KEYDOWN/UP, as on Linux. Passed on to
// DefWindowProc, Alt+F4 still closes the window; kept by the procedure, it does not.
TEST(WindowsWindows, KeysWithAltReachTheChainAsKeysAndAltF4PassedOnCloses) {
    constexpr win::UINT sysKeyDown = 0x0104, sysKeyUp = 0x0105;
    constexpr win::LPARAM altHeld = 1 << 29;
    constexpr win::WPARAM keyF4 = 0x73;
    std::vector<std::string> seen;
    bool keepKeys = false;
    auto procedure = [&](win::HWND h, win::UINT message, win::WPARAM w,
                         win::LPARAM l) -> win::LRESULT {
        if (message == win::WM_KEYDOWN) seen.push_back("down " + std::to_string(w));
        if (message == win::WM_KEYUP) seen.push_back("up " + std::to_string(w));
        if (message == sysKeyDown || message == sysKeyUp) seen.push_back("system key");
        if (keepKeys && (message == win::WM_KEYDOWN || message == win::WM_KEYUP)) return 0;
        return win::DefWindowProc(h, message, w, l);
    };
    const win::HWND passes = win::CreateWindowEx(0, "alt keys", win::WS_POPUP, 0, 0, 10, 10, procedure);
    ASSERT_TRUE(win::IsWindow(passes));
    ASSERT_TRUE(win::PostMessage(passes, sysKeyDown, 'X', altHeld));
    ASSERT_TRUE(win::PostMessage(passes, sysKeyUp, 'X', altHeld | (win::LPARAM{3} << 30)));
    ASSERT_TRUE(support::WaitFor([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"down 88", "up 88"}));

    ASSERT_TRUE(win::PostMessage(passes, sysKeyDown, keyF4, altHeld));
    EXPECT_TRUE(support::WaitFor([&] { return !win::IsWindow(passes); }));

    keepKeys = true;
    const win::HWND keeps = win::CreateWindowEx(0, "alt keys", win::WS_POPUP, 0, 0, 10, 10, procedure);
    ASSERT_TRUE(win::IsWindow(keeps));
    seen.clear();
    ASSERT_TRUE(win::PostMessage(keeps, sysKeyDown, keyF4, altHeld));
    // The system posts its close command while handling the key: two rounds of posted
    // messages would have brought it.
    ASSERT_TRUE(support::DispatchPostedMessages());
    ASSERT_TRUE(support::DispatchPostedMessages());
    EXPECT_TRUE(win::IsWindow(keeps));
    EXPECT_EQ(seen, (std::vector<std::string>{"down 115"}));
    win::DestroyWindow(keeps);
}

// The windows inside focus messages are the program's handles, never Win32's.
TEST(WindowsWindows, FocusMessagesNameTheOtherWindowByItsHandle) {
    std::vector<std::pair<win::UINT, win::WPARAM>> seenByA;
    const win::HWND a = win::CreateWindowEx(
        0, "a", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == win::WM_SETFOCUS || message == win::WM_KILLFOCUS)
                seenByA.emplace_back(message, w);
            return win::DefWindowProc(h, message, w, l);
        });
    const win::HWND b = win::CreateWindowEx(0, "b", win::WS_POPUP | win::WS_VISIBLE, 20, 0, 10, 10);
    win::SetFocus(b);
    win::SetFocus(a);
    win::SetFocus(b);
    ASSERT_EQ(win::GetFocus(), b);
    ASSERT_GE(seenByA.size(), 2u);
    EXPECT_EQ(seenByA.back(),
              std::make_pair(win::WM_KILLFOCUS, reinterpret_cast<win::WPARAM>(b)));
    EXPECT_EQ(seenByA[seenByA.size() - 2],
              std::make_pair(win::WM_SETFOCUS, reinterpret_cast<win::WPARAM>(b)));
    win::DestroyWindow(b);
    win::DestroyWindow(a);
}

// A window timer with a procedure calls it from Win32's WM_TIMER; one without sends
// WM_TIMER to the chain; both end with the window.
TEST(WindowsWindows, WindowTimersCallTheirProcedureOrTheChain) {
    int procedureTicks = 0, chainTicks = 0;
    const win::HWND hwnd = win::CreateWindowEx(
        0, "timers", win::WS_POPUP, 0, 0, 10, 10,
        [&](win::HWND h, win::UINT message, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (message == win::WM_TIMER && w == 2) ++chainTicks;
            return win::DefWindowProc(h, message, w, l);
        });
    ASSERT_EQ(win::SetTimer(hwnd, 1, 10,
                            [&](win::HWND h, win::UINT message, win::UINT_PTR id, win::DWORD) {
                                if (h == hwnd && message == win::WM_TIMER && id == 1)
                                    ++procedureTicks;
                            }),
              1u);
    ASSERT_EQ(win::SetTimer(hwnd, 2, 10, {}), 2u);
    EXPECT_TRUE(support::WaitFor([&] { return procedureTicks >= 2 && chainTicks >= 2; }));
    win::DestroyWindow(hwnd);
    EXPECT_FALSE(win::KillTimer(hwnd, 1));
    EXPECT_FALSE(win::KillTimer(hwnd, 2));
}

// Precise timers tick on this thread, never before their period, with no minimum
// period of their own (SetTimer's would hold 3 ms to 10).
TEST(WindowsWindows, PreciseTimerTicksAtItsPeriodNeverEarly) {
    constexpr int kPeriod = 3;
    constexpr int kTicks = 30;
    std::vector<Clock::time_point> ticks;
    const auto uiThread = std::this_thread::get_id();
    bool onUiThread = true;
    const Clock::time_point start = Clock::now();
    const win::UINT id = win::SetPreciseTimer(kPeriod, [&](win::UINT) {
        onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
        ticks.push_back(Clock::now());
    });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(support::WaitFor([&] { return ticks.size() >= kTicks; }));
    EXPECT_TRUE(win::KillPreciseTimer(id));
    EXPECT_TRUE(onUiThread);
    // The n-th tick comes no sooner than n periods after the start.
    for (std::size_t n = 0; n < ticks.size(); ++n) {
        EXPECT_GE(ticks[n] - start, std::chrono::milliseconds(kPeriod) * static_cast<int>(n + 1))
            << "tick " << n;
    }
    const auto mean = std::chrono::duration<double, std::milli>(ticks.back() - start) /
                      static_cast<double>(ticks.size());
    RecordProperty("mean_period_ms", std::to_string(mean.count()));
    std::printf("precise timer: %zu ticks of %d ms, mean period %.2f ms\n", ticks.size(), kPeriod,
                mean.count());
    // Killed: a later timer's ticks come, this one's do not.
    const std::size_t after = ticks.size();
    int later = 0;
    const win::UINT next = win::SetPreciseTimer(kPeriod, [&](win::UINT) { ++later; });
    ASSERT_TRUE(support::WaitFor([&] { return later >= 3; }));
    win::KillPreciseTimer(next);
    EXPECT_EQ(ticks.size(), after);
    EXPECT_FALSE(win::KillPreciseTimer(id));
}

// A 16 x 16 opaque red PNG.
const std::vector<win::BYTE> kPng16 = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0xF3, 0xFF, 0x61, 0x00, 0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x9F, 0x12, 0xCC, 0x30, 0x6A, 0xC0, 0xA8, 0x01,
    0xA3, 0x06, 0x0C, 0x17, 0x03, 0x00, 0x30, 0xC4, 0xFE, 0x10, 0x1C, 0x27, 0xE4, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

void PutLittleEndian(std::vector<win::BYTE>& out, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<win::BYTE>(value >> (8 * i));
}

// One icon image as a DIB: header, 32-bit colour rows, then the mask, of twice the
// height; `side` may be a size the platform refuses.
std::vector<win::BYTE> DibImage(int side) {
    const std::size_t maskRow = static_cast<std::size_t>((side + 31) / 32 * 4);
    std::vector<win::BYTE> image(40 + static_cast<std::size_t>(side) * side * 4 + maskRow * side);
    PutLittleEndian(image, 0, 40, 4);
    PutLittleEndian(image, 4, static_cast<std::uint32_t>(side), 4);
    PutLittleEndian(image, 8, static_cast<std::uint32_t>(side * 2), 4);
    PutLittleEndian(image, 12, 1, 2);
    PutLittleEndian(image, 14, 32, 2);
    for (std::size_t i = 40; i < 40 + static_cast<std::size_t>(side) * side * 4; i += 4)
        PutLittleEndian(image, i, 0xFF00FF00u, 4);
    return image;
}

std::vector<win::BYTE> WithHotSpot(int x, int y, const std::vector<win::BYTE>& image) {
    std::vector<win::BYTE> bytes(4);
    PutLittleEndian(bytes, 0, static_cast<std::uint32_t>(x), 2);
    PutLittleEndian(bytes, 2, static_cast<std::uint32_t>(y), 2);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

// Cursors from a skin's bytes: what Win32 makes of the images the checks let through,
// and nothing of those they refuse (outside input: sizes past 256 pixels, a PNG that
// claims a huge size, cut bytes, another format version).
TEST(WindowsCursors, ImagesWithinTheBoundsBecomeCursorsAndOthersNothing) {
    std::vector<win::BYTE> hugePng = kPng16;
    PutLittleEndian(hugePng, 16, 0x00010000, 4);  // big-endian 256 * 256 * 256 wide
    std::vector<win::BYTE> cutPng(kPng16.begin(), kPng16.begin() + 20);
    std::vector<win::BYTE> cutDib = DibImage(16);
    cutDib.resize(30);
    struct Case {
        const char* name;
        std::vector<win::BYTE> bytes;
        win::BOOL icon;
        win::DWORD version;
        int side;  // 0: no cursor
        win::DWORD hotX, hotY;
    };
    const Case cases[] = {
        {"PNG icon", kPng16, 1, 0x30000, 16, 8, 8},
        {"DIB icon", DibImage(16), 1, 0x30000, 16, 8, 8},
        {"DIB cursor", WithHotSpot(3, 5, DibImage(32)), 0, 0x30000, 32, 3, 5},
        {"PNG cursor", WithHotSpot(1, 2, kPng16), 0, 0x30000, 16, 1, 2},
        {"DIB of 257 pixels", DibImage(257), 1, 0x30000, 0, 0, 0},
        {"PNG claiming 16 million pixels", hugePng, 1, 0x30000, 0, 0, 0},
        {"cut PNG", cutPng, 1, 0x30000, 0, 0, 0},
        {"cut DIB", cutDib, 1, 0x30000, 0, 0, 0},
        {"cursor without its hot spot", {0x01, 0x00}, 0, 0x30000, 0, 0, 0},
        {"another version", kPng16, 1, 0x20000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const win::HCURSOR cursor = win::CreateIconFromResource(
            c.bytes.data(), static_cast<win::DWORD>(c.bytes.size()), c.icon, c.version);
        if (c.side == 0) {
            EXPECT_EQ(cursor, nullptr);
            continue;
        }
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(win::GetCursorImageSize(cursor).cx, c.side);
        win::ICONINFO info;
        ASSERT_TRUE(win::GetIconInfo(cursor, &info));
        EXPECT_EQ(info.xHotspot, c.hotX);
        EXPECT_EQ(info.yHotspot, c.hotY);
        // Shown and taken back as the window's class cursor.
        win::SetCursor(cursor);
        EXPECT_EQ(win::GetCursor(), cursor);
        EXPECT_TRUE(win::DestroyCursor(cursor));
        EXPECT_EQ(win::GetCursor(), nullptr);
    }
    EXPECT_FALSE(win::DestroyCursor(win::LoadCursor(nullptr, win::IDC_ARROW)));
}

// A .cur file: its hot spot from the directory; an entry pointing past the file's end
// makes no cursor.
TEST(WindowsCursors, CursorFilesGiveTheirHotSpotAndBadEntriesNothing) {
    const std::vector<win::BYTE> image = DibImage(32);
    std::vector<win::BYTE> file(6 + 16);
    PutLittleEndian(file, 2, 2, 2);  // a cursor file
    PutLittleEndian(file, 4, 1, 2);  // one image
    file[6] = 32;
    file[7] = 32;
    PutLittleEndian(file, 10, 4, 2);   // hot spot x
    PutLittleEndian(file, 12, 9, 2);   // hot spot y
    PutLittleEndian(file, 14, static_cast<std::uint32_t>(image.size()), 4);
    PutLittleEndian(file, 18, 22, 4);  // the image's offset
    file.insert(file.end(), image.begin(), image.end());
    TempDir dir;
    const std::string path = dir.path + "\\test.cur";
    ASSERT_TRUE(fs::WriteWholeFile(path, std::string(file.begin(), file.end())));
    const win::HCURSOR cursor = win::LoadCursorFromFile(path);
    ASSERT_NE(cursor, nullptr);
    win::ICONINFO info;
    ASSERT_TRUE(win::GetIconInfo(cursor, &info));
    EXPECT_EQ(info.xHotspot, 4u);
    EXPECT_EQ(info.yHotspot, 9u);
    EXPECT_FALSE(info.fIcon);
    win::DestroyCursor(cursor);

    PutLittleEndian(file, 18, static_cast<std::uint32_t>(file.size()), 4);  // past the end
    ASSERT_TRUE(fs::WriteWholeFile(path, std::string(file.begin(), file.end())));
    EXPECT_EQ(win::LoadCursorFromFile(path), nullptr);
}

// The first copy holds the name; a second copy finds it, asks it to come forward
// (WM_COPYDATA to its message window) and is told to end.
TEST(WindowsSingleInstance, SecondCopyHandsOverToTheFirst) {
    const std::string name = "velmorandis-test-" + std::to_string(support::CurrentProcessId());
    int anotherStarts = 0;
    ASSERT_TRUE(win::ClaimSingleInstance(name, [&] { ++anotherStarts; }));
    // A second claim in the same process keeps the name.
    EXPECT_TRUE(win::ClaimSingleInstance(name, {}));
    EXPECT_EQ(support::RunSecondCopy(name), 0);
    EXPECT_TRUE(support::WaitFor([&] { return anotherStarts == 1; }));
    EXPECT_EQ(win::SingleInstanceSocketPath(name), "Local\\" + name);
}

}  // namespace
