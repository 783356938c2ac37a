// The Windows program under Wine on this Linux machine, measured from /proc the way
// program_bench measures the Linux program: CPU and voluntary context switches
// (wake-ups) of the Wine process that is the program, and of the prefix's wineserver,
// which does work for every Win32 call under Wine (messages, timers, waits, window
// changes), counted apart.
//
//   scripts/bench-windows    builds build-win/ (the program, bare_session.exe,
//                            windows_input.exe), starts a private Xvfb, a Wine prefix
//                            and its wineserver, and runs this with them
//
// Expects DISPLAY, WINEPREFIX (a prefix whose wineserver runs) and
// VELMORANDIS_WINDOWS_BIN (the folder of the .exe files; build-win/bin by default).
//
//   - idle: the program with a book loaded, nothing playing, titles fitting (nothing
//     changes) or both scrolling, over 10 s after its opening has settled;
//   - playing: the program told to play (the space key through SendInput) a loopback
//     stream, 60 s of MP3 at 128 kbit/s encoded here, against bare_session.exe playing
//     the same address through the same stream device (a Media Session) with nothing
//     else. Without a sound device both play into the clock-synchronised fake output
//     (a sample grabber). CPU per second of audio: the program's position is read from
//     its settings, which it saves every 5 s while playing, so its stretch runs from
//     one save to the first save 20 s or more later;
//   - start-up: exec of wine64 to the program's first top-level window mapped on the
//     X server (MapNotify, the window's _NET_WM_PID), against an empty 420 x 160
//     window of bare_session.exe started the same way; medians of five each, in turn.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <gst/gst.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "temp_dir.h"

extern char** environ;

#include "typical_chapter.h"

namespace {

using bench::EncodeTypicalChapter;
using bench::ReadFile;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kSettle = 3s;
constexpr auto kMeasured = 20s;
constexpr auto kIdleMeasured = 10s;
// Deadlines: a window mapped, a stream that starts, a save of the position, a child
// that ends.
constexpr auto kStartDeadline = 60s;
constexpr auto kSaveDeadline = 15s;
constexpr auto kEndDeadline = 10s;
constexpr int kStartUpRuns = 5;
const char* const kWine = "/usr/lib/wine/wine64";

std::string WindowsBin() {
    const char* bin = getenv("VELMORANDIS_WINDOWS_BIN");
    return bin && *bin ? bin : VELMORANDIS_WINDOWS_BIN_DEFAULT;
}

// A child process, in `folder`, with its standard input and output on pipes when asked.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;

    static Child Start(const std::vector<std::string>& arguments, const std::string& folder,
                       bool pipes) {
        Child child;
        int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipes) {
            if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return child;
            posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
            posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            child.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pipes) {
            close(toChild[0]);
            close(fromChild[1]);
            child.in = toChild[1];
            child.out = fromChild[0];
        }
        return child;
    }

    std::optional<std::string> ReadLine() const {
        std::string line;
        char c;
        while (read(out, &c, 1) == 1) {
            if (c == '\n') return line;
            if (c != '\r') line += c;
        }
        return std::nullopt;
    }
    void WriteLine(const std::string& line) const {
        const std::string text = line + "\n";
        [[maybe_unused]] ssize_t written = write(in, text.data(), text.size());
    }
    // Asked to end (the end of its input, then SIGTERM unless it is to end by itself),
    // killed at the deadline.
    void End(std::chrono::milliseconds deadline, bool terminate = true) {
        if (in >= 0) close(in);
        in = -1;
        if (pid > 0 && terminate) kill(pid, SIGTERM);
        const auto until = Clock::now() + deadline;
        int status = 0;
        while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() >= until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        pid = -1;
        if (out >= 0) close(out);
        out = -1;
    }
};

// CPU (nanoseconds on a processor, every thread alive now, from schedstat) and
// voluntary context switches of a process, and how many threads it has.
struct Sample {
    long long cpuNs = 0;
    long long wakeUps = 0;
    int threads = 0;
};

Sample SampleProcess(pid_t pid) {
    Sample sample;
    if (pid <= 0) return sample;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task/";
    DIR* tasks = opendir(folder.c_str());
    if (!tasks) return sample;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        ++sample.threads;
        long long cpu = 0;
        std::istringstream(ReadFile(folder + entry->d_name + "/schedstat")) >> cpu;
        sample.cpuNs += cpu;
        std::istringstream status(ReadFile(folder + entry->d_name + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                sample.wakeUps += std::stoll(line.substr(line.find(':') + 1));
        }
    }
    closedir(tasks);
    return sample;
}

// The wineserver of $WINEPREFIX: it works in a folder server-<dev>-<inode> (of the
// prefix's folder, in hex) under a temporary folder of Wine's own, which tells it from
// other prefixes' servers on the machine.
pid_t FindWineserver() {
    const char* prefix = getenv("WINEPREFIX");
    struct stat info {};
    if (!prefix || stat(prefix, &info) != 0) return -1;
    char server[128];
    std::snprintf(server, sizeof server, "server-%llx-%llx",
                  static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    DIR* processes = opendir("/proc");
    pid_t found = -1;
    while (dirent* entry = processes ? readdir(processes) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::error_code error;
        const auto cwd = std::filesystem::read_symlink(
            "/proc/" + std::to_string(pid) + "/cwd", error);
        if (!error && cwd.filename() == server &&
            ReadFile("/proc/" + std::to_string(pid) + "/comm").rfind("wineserver", 0) == 0) {
            found = pid;
            break;
        }
    }
    if (processes) closedir(processes);
    return found;
}

// Per-second figures of a process between two samples.
struct Rates {
    double cpuMsPerS = 0, wakeUpsPerS = 0;
};
Rates RatesBetween(const Sample& start, const Sample& end, double seconds) {
    return {static_cast<double>(end.cpuNs - start.cpuNs) / 1e6 / seconds,
            static_cast<double>(end.wakeUps - start.wakeUps) / seconds};
}

// A client of the X server that sees every top-level window mapped and whose process
// made it (_NET_WM_PID, which Wine sets to the Windows process's own).
class MapWatch {
  public:
    MapWatch() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (atom) pidAtom = atom->atom;
        free(atom);
        xcb_flush(connection);
        ok = pidAtom != XCB_NONE;
    }
    ~MapWatch() {
        if (connection) xcb_disconnect(connection);
    }
    bool Ok() const { return ok; }
    void Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) free(event);
    }
    bool WaitForMap(pid_t pid, Clock::time_point deadline) {
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
                const xcb_window_t window =
                    mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                free(event);
                if (mapped && PidOf(window) == pid) return true;
            }
            poll(&descriptor, 1, 5);
        }
        return false;
    }

  private:
    pid_t PidOf(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        pid_t pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = XCB_NONE;
    bool ok = false;
};

// Code page 936 titles: too long for their places (both scroll), or fitting.
const char* const kLongAlbum = "一部书名很长很长很长很长很长的有声小说";
const char* const kLongEpisode = "第一百二十三集 一个很长很长的章节标题";
const char* const kShortAlbum = "三体";
const char* const kShortEpisode = "第1集";

// A copy of the program in a folder of its own (portable: its settings beside it),
// with a config.ini naming `address` and the titles.
struct ProgramFolder {
    ProgramFolder(const std::string& address, const char* album, const char* episode) {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(WindowsBin(), error)) {
            const std::string name = file.path().filename().string();
            if (name == "velmorandis.exe" || file.path().extension() == ".dll")
                std::filesystem::copy_file(file.path(), dir.path + "/" + name, error);
        }
        std::filesystem::create_directories(dir.path + "/caches/lists", error);
        std::ofstream(dir.path + "/config.ini")
            << "[config]\r\nalbum=" << album << "\r\nepisode=" << episode << "\r\nurl=" << address
            << "\r\nvoice=80\r\n";
    }
    std::string Exe() const { return dir.path + "/velmorandis.exe"; }
    // The position the program last saved, or -1.
    long long SavedPosition() const {
        std::istringstream settings(ReadFile(dir.path + "/config.ini"));
        for (std::string line; std::getline(settings, line);)
            if (line.rfind("position=", 0) == 0) return std::atoll(line.c_str() + 9);
        return -1;
    }
    TempDir dir;
};

// The program started under Wine, its player window mapped.
struct WineProgram {
    WineProgram(const std::string& address, const char* album, const char* episode)
        : folder(address, album, episode) {
        MapWatch watch;
        if (!watch.Ok()) {
            failure = "no X server connection";
            return;
        }
        child = Child::Start({kWine, folder.Exe()}, folder.dir.path, false);
        if (child.pid <= 0 || !watch.WaitForMap(child.pid, Clock::now() + kStartDeadline))
            failure = "the program's window was not mapped";
    }
    ~WineProgram() { child.End(kEndDeadline); }
    ProgramFolder folder;
    Child child;
    std::string failure;
};

void BM_WineProgramIdle(benchmark::State& state) {
    const bool scrolling = state.range(0) != 0;
    const pid_t server = FindWineserver();
    WineProgram program("http://127.0.0.1:9/chapter.mp3", scrolling ? kLongAlbum : kShortAlbum,
                        scrolling ? kLongEpisode : kShortEpisode);
    if (!program.failure.empty() || server <= 0) {
        state.SkipWithError(server <= 0 ? "no wineserver for $WINEPREFIX" : program.failure.c_str());
        return;
    }
    std::this_thread::sleep_for(kSettle);
    for (auto _ : state) {
        const Sample before = SampleProcess(program.child.pid), serverBefore = SampleProcess(server);
        const auto start = Clock::now();
        std::this_thread::sleep_for(kIdleMeasured);
        const Sample after = SampleProcess(program.child.pid), serverAfter = SampleProcess(server);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const Rates own = RatesBetween(before, after, seconds);
        const Rates wineserver = RatesBetween(serverBefore, serverAfter, seconds);
        state.counters["wakeups_per_s"] = own.wakeUpsPerS;
        state.counters["cpu_ms_per_s"] = own.cpuMsPerS;
        state.counters["threads"] = after.threads;
        state.counters["wineserver_wakeups_per_s"] = wineserver.wakeUpsPerS;
        state.counters["wineserver_cpu_ms_per_s"] = wineserver.cpuMsPerS;
    }
}
BENCHMARK(BM_WineProgramIdle)->ArgName("scrolling")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// One side's figures over its measured stretch of playing, and the wineserver's.
struct Playing {
    std::string failure;
    double audioSeconds = 0, wallSeconds = 0;
    Sample start, end, serverStart, serverEnd;
};

// Waits (to `deadline`) until `position` reads other than `from`; its new reading, or -1.
long long WaitForChange(const std::function<long long()>& position, long long from,
                        Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        const long long now = position();
        if (now > 0 && now != from) return now;
        std::this_thread::sleep_for(50ms);
    }
    return -1;
}

// From the first reading that moves after kSettle to the first reading that moves
// kMeasured later: for the program, two of its saves; for the bare session, any reading.
Playing Measure(pid_t pid, pid_t server, const std::function<long long()>& position) {
    Playing playing;
    if (WaitForChange(position, -1, Clock::now() + kStartDeadline) < 0) {
        playing.failure = "the stream did not start playing";
        return playing;
    }
    std::this_thread::sleep_for(kSettle);
    const long long first = WaitForChange(position, position(), Clock::now() + kSaveDeadline);
    playing.start = SampleProcess(pid);
    playing.serverStart = SampleProcess(server);
    const auto wallStart = Clock::now();
    std::this_thread::sleep_for(kMeasured);
    const long long last = WaitForChange(position, position(), Clock::now() + kSaveDeadline);
    playing.end = SampleProcess(pid);
    playing.serverEnd = SampleProcess(server);
    playing.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    if (first < 0 || last < 0 || last <= first) {
        playing.failure = "the position did not move";
        return playing;
    }
    playing.audioSeconds = static_cast<double>(last - first) / 1000;
    return playing;
}

Playing PlayInProgram(const std::string& address, pid_t server) {
    WineProgram program(address, kLongAlbum, kLongEpisode);
    if (!program.failure.empty()) {
        Playing failed;
        failed.failure = program.failure;
        return failed;
    }
    // The space key on the player window (made active by a click on its face first),
    // as a listener starts playing, once the opening transition is over (a key during
    // it was seen lost on a loaded machine).
    std::this_thread::sleep_for(5s);
    Child input = Child::Start({kWine, WindowsBin() + "/windows_input.exe", "wait:*layered",
                                "click:@405,150", "sleep:300", "key:32"},
                               program.folder.dir.path, false);
    input.End(60s, false);
    Playing playing =
        Measure(program.child.pid, server, [&] { return program.folder.SavedPosition(); });
    if (!playing.failure.empty())
        playing.failure += " (settings: " + ReadFile(program.folder.dir.path + "/config.ini") + ")";
    return playing;
}

Playing PlayInBareSession(const std::string& address, pid_t server) {
    TempDir dir;
    Child child = Child::Start({kWine, WindowsBin() + "/bare_session.exe", "play", address},
                               dir.path, true);
    if (child.pid <= 0) {
        Playing failed;
        failed.failure = "bare_session.exe did not start";
        return failed;
    }
    Playing playing = Measure(child.pid, server, [&] {
        child.WriteLine("position");
        const std::optional<std::string> line = child.ReadLine();
        return line ? std::atoll(line->c_str()) : -1LL;
    });
    if (!playing.failure.empty()) {
        // What the device says of it, for the report.
        child.WriteLine("mode");
        const std::string mode = child.ReadLine().value_or("");
        child.WriteLine("error");
        playing.failure += " (mode \"" + mode + "\", error \"" + child.ReadLine().value_or("") + "\")";
    }
    child.End(kEndDeadline);
    return playing;
}

// The stream, whole or the one range asked for. The Windows stream device asks for
// parts of a fixed size, the last reaching past the end, which HTTP answers with what
// there is; the library would promise the bytes asked for, so the range is cut here.
void ServeStream(const std::string& stream, const httplib::Request& request,
                 httplib::Response& response) {
    const auto size = static_cast<ssize_t>(stream.size());
    if (request.ranges.size() > 1 ||
        (request.ranges.size() == 1 && request.ranges[0].first >= size)) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    if (request.ranges.size() == 1) {
        auto& [first, last] = const_cast<httplib::Request&>(request).ranges[0];
        if (first >= 0 && last >= size) last = size - 1;
        if (first < 0 && last > size) last = size;
    }
    response.set_content_provider(
        stream.size(), "audio/mpeg",
        [&stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(stream.data() + offset, std::min<std::size_t>(length, 64 * 1024));
        });
}

void BM_WinePlayingAgainstBareSession(benchmark::State& state) {
    const pid_t server = FindWineserver();
    if (server <= 0) {
        state.SkipWithError("no wineserver for $WINEPREFIX");
        return;
    }
    TempDir dir;
    const std::string chapter = EncodeTypicalChapter(dir.path);
    if (chapter.empty()) {
        state.SkipWithError("could not encode the MP3 (lamemp3enc)");
        return;
    }
    support::LoopbackServer site;
    site.http.Get("/chapter.mp3", [&chapter](const httplib::Request& request,
                                             httplib::Response& response) {
        ServeStream(chapter, request, response);
    });
    site.Start();
    const std::string address = site.Url("/chapter.mp3");
    Playing program, bare;
    for (auto _ : state) {
        program = PlayInProgram(address, server);
        bare = PlayInBareSession(address, server);
    }
    if (!program.failure.empty() || !bare.failure.empty()) {
        state.SkipWithError(("program: " + (program.failure.empty() ? "ok" : program.failure) +
                             "; bare session: " + (bare.failure.empty() ? "ok" : bare.failure))
                                .c_str());
        return;
    }
    const auto perAudio = [](const Playing& side, const Sample& a, const Sample& b) {
        return static_cast<double>(b.cpuNs - a.cpuNs) / 1e6 / side.audioSeconds;
    };
    const double cpu = perAudio(program, program.start, program.end);
    const double bareCpu = perAudio(bare, bare.start, bare.end);
    const double serverCpu = perAudio(program, program.serverStart, program.serverEnd);
    const double bareServerCpu = perAudio(bare, bare.serverStart, bare.serverEnd);
    state.counters["cpu_ms_per_audio_s"] = cpu;
    state.counters["bare_cpu_ms_per_audio_s"] = bareCpu;
    state.counters["xBareCpu"] = cpu / bareCpu;
    state.counters["wineserver_cpu_ms_per_audio_s"] = serverCpu;
    state.counters["bare_wineserver_cpu_ms_per_audio_s"] = bareServerCpu;
    state.counters["xBareCpuWithServer"] = (cpu + serverCpu) / (bareCpu + bareServerCpu);
    const Rates own = RatesBetween(program.start, program.end, program.wallSeconds);
    const Rates bareOwn = RatesBetween(bare.start, bare.end, bare.wallSeconds);
    state.counters["wakeups_per_s"] = own.wakeUpsPerS;
    state.counters["bare_wakeups_per_s"] = bareOwn.wakeUpsPerS;
    state.counters["wineserver_wakeups_per_s"] =
        RatesBetween(program.serverStart, program.serverEnd, program.wallSeconds).wakeUpsPerS;
    state.counters["bare_wineserver_wakeups_per_s"] =
        RatesBetween(bare.serverStart, bare.serverEnd, bare.wallSeconds).wakeUpsPerS;
    state.counters["audio_s"] = program.audioSeconds;
    state.counters["wall_s"] = program.wallSeconds;
    state.counters["bare_audio_s"] = bare.audioSeconds;
    state.counters["bare_wall_s"] = bare.wallSeconds;
}
BENCHMARK(BM_WinePlayingAgainstBareSession)->Unit(benchmark::kSecond)->Iterations(1);

double MillisecondsToMap(MapWatch& watch, const std::vector<std::string>& arguments,
                         const std::string& folder) {
    watch.Drain();
    const auto begin = Clock::now();
    Child child = Child::Start(arguments, folder, false);
    const bool mapped = child.pid > 0 && watch.WaitForMap(child.pid, Clock::now() + kStartDeadline);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    child.End(kEndDeadline);
    return mapped ? ms : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void BM_WineStartUp(benchmark::State& state) {
    MapWatch watch;
    if (!watch.Ok()) {
        state.SkipWithError("no X server connection");
        return;
    }
    std::vector<double> program, empty;
    for (auto _ : state) {
        for (int run = 0; run < kStartUpRuns; ++run) {
            // A fresh folder each time: nothing cached from the run before.
            ProgramFolder folder("http://127.0.0.1:9/chapter.mp3", kShortAlbum, kShortEpisode);
            program.push_back(MillisecondsToMap(watch, {kWine, folder.Exe()}, folder.dir.path));
            empty.push_back(MillisecondsToMap(
                watch, {kWine, WindowsBin() + "/bare_session.exe", "window"}, folder.dir.path));
        }
    }
    if (std::count(program.begin(), program.end(), -1.0) ||
        std::count(empty.begin(), empty.end(), -1.0)) {
        state.SkipWithError("a window was not mapped before the deadline");
        return;
    }
    state.counters["mapped_ms"] = Median(program);
    state.counters["empty_window_mapped_ms"] = Median(empty);
    state.counters["xEmptyWindow"] = Median(program) / Median(empty);
}
BENCHMARK(BM_WineStartUp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    gst_init(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!getenv("DISPLAY") || !getenv("WINEPREFIX")) {
        std::fprintf(stderr, "wine_program_bench: run it from scripts/bench-windows "
                             "(needs DISPLAY and WINEPREFIX with a running wineserver)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
