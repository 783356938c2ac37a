// What playing costs the whole program, against a bare GStreamer pipeline on the same
// stream, both measured in this one run.
//
//   program_bench        (the program on Qt's offscreen platform unless DISPLAY or
//                         QT_QPA_PLATFORM names another; run under xvfb-run to see X)
//
// The stream: 60 s of a typical chapter's format (MP3, 128 kbit/s, stereo, 44.1 kHz),
// encoded here at start and served from this process on loopback, so the server's own
// work is counted in neither figure.
//   - the program: the real executable (a copy in a folder of its own, with a config.ini
//     naming the stream and two titles too long for their places, so both scroll),
//     started as a listener would start it and told to play through its desktop
//     control on a private session bus;
//   - the anchor: playbin on the same address into a clock-synchronised fake sink, in a
//     child process of its own (this program, started again with --bare-playbin).
// Each is measured over the same stretch of playing, after it has played a moment: CPU
// (user + system, every thread, from /proc/<pid>/stat) per second of audio played (its
// own position moved), context switches of its threads per second, and its peak
// resident memory (VmHWM) at the end, beside what is resident then, split into the
// process's own memory (rss_anon_mb) and pages of mapped libraries and plugins
// (rss_file_mb). Goals: CPU <= 1.5 x the anchor's, peak RSS <= 45 MB.
// Where the machine has a sound device the program plays to it and the anchor still to
// the fake sink: run it where there is none (a container, CI) for like with like.
//
// The idle case (BM_ProgramIdle) is the same program with nothing playing.
//
// Start-up (BM_StartUp, under an X server only): from the exec to the program's player
// window mapped on the server, against an empty Qt window of the same size (this
// program again, --empty-window), started in turn; medians of the runs.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <gst/gst.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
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

// How long each side plays before it is measured (the program's opening transitions,
// the stream's first buffers), and the stretch measured.
constexpr auto kSettle = 3s;
constexpr auto kMeasured = 20s;
// Deadlines: a bus that starts, a program that publishes its control, a stream that
// starts playing, a child that ends.
constexpr auto kStartDeadline = 30s;
constexpr auto kEndDeadline = 10s;

const char* const kServiceName = "org.mpris.MediaPlayer2.velmorandis";

// A child process with its standard input and output on pipes (when asked for).
struct Child {
    pid_t pid = -1;
    int in = -1;   // the child's standard input, written here
    int out = -1;  // the child's standard output, read here

    static Child Start(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment, bool pipes,
                       const std::string& errorFile = "/dev/null") {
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
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv, envp;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const std::string& variable : environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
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

    // One line of the child's output, without its end; nullopt at its end.
    std::optional<std::string> ReadLine() const {
        std::string line;
        char c;
        while (read(out, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return std::nullopt;
    }

    void WriteLine(const std::string& line) const {
        const std::string text = line + "\n";
        [[maybe_unused]] ssize_t written = write(in, text.data(), text.size());
    }

    // Waits for the child to end by itself until `deadline`, then kills it.
    void End(std::chrono::milliseconds deadline) {
        if (in >= 0) close(in);
        in = -1;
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

std::vector<std::string> Environment(
    const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& change : changes) replaced = replaced || change.first == name;
        if (!replaced) environment.push_back(text);
    }
    for (const auto& [name, value] : changes) environment.push_back(name + "=" + value);
    return environment;
}

// What /proc says of a process at one moment.
struct ProcessSample {
    double cpuSeconds = 0;      // user + system of every thread, ended ones included
    long long switches = 0;     // context switches of its threads alive now
    double peakResidentMb = 0;  // VmHWM
    // What is resident now: the process's own memory, and pages of mapped files
    // (libraries, plugins) that other processes may share.
    double anonymousMb = 0, fileMb = 0;
};

ProcessSample SampleProcess(pid_t pid) {
    ProcessSample sample;
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string stat = ReadFile(folder + "/stat");
    // Fields after the command's closing parenthesis: state is the 3rd field, utime
    // and stime the 14th and 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    sample.cpuSeconds =
        static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::istringstream status(ReadFile(folder + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) sample.peakResidentMb = std::stod(line.substr(6)) / 1024;
        if (line.rfind("RssAnon:", 0) == 0) sample.anonymousMb = std::stod(line.substr(8)) / 1024;
        if (line.rfind("RssFile:", 0) == 0) sample.fileMb = std::stod(line.substr(8)) / 1024;
    }
    if (DIR* tasks = opendir((folder + "/task").c_str())) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            std::istringstream task(ReadFile(folder + "/task/" + entry->d_name + "/status"));
            for (std::string line; std::getline(task, line);) {
                if (line.find("ctxt_switches:") != std::string::npos)
                    sample.switches += std::stoll(line.substr(line.find(':') + 1));
            }
        }
        closedir(tasks);
    }
    return sample;
}

// One side's figures over the measured stretch.
struct Playing {
    bool ok = false;
    std::string failure;
    double cpuMsPerAudioSecond = 0;
    double wakeUpsPerSecond = 0;
    double peakResidentMb = 0;
    double anonymousMb = 0, fileMb = 0;
    double audioSeconds = 0;
};

// Measures `pid` while `positionMs` (the side's own reading of how far it has played)
// moves: from kSettle after it first reads above 0, for kMeasured.
template <typename Position>
Playing MeasurePlaying(pid_t pid, Position positionMs) {
    Playing playing;
    const auto startDeadline = Clock::now() + kStartDeadline;
    while (positionMs() <= 0) {
        if (Clock::now() >= startDeadline) {
            playing.failure = "the stream did not start playing";
            return playing;
        }
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(kSettle);
    const long long positionStart = positionMs();
    const ProcessSample start = SampleProcess(pid);
    const auto wallStart = Clock::now();
    std::this_thread::sleep_for(kMeasured);
    const ProcessSample end = SampleProcess(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    playing.audioSeconds = static_cast<double>(positionMs() - positionStart) / 1000;
    if (playing.audioSeconds <= 0) {
        playing.failure = "the position did not move";
        return playing;
    }
    playing.cpuMsPerAudioSecond = (end.cpuSeconds - start.cpuSeconds) * 1000 / playing.audioSeconds;
    playing.wakeUpsPerSecond = static_cast<double>(end.switches - start.switches) / wall;
    playing.peakResidentMb = end.peakResidentMb;
    playing.anonymousMb = end.anonymousMb;
    playing.fileMb = end.fileMb;
    playing.ok = true;
    return playing;
}

// A session bus of the run's own, so that the program's desktop control is the one
// told to play and no desktop's player hears it.
struct PrivateBus {
    PrivateBus() {
        daemon =
            Child::Start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"},
                         Environment({}), true);
        if (daemon.pid > 0) address = daemon.ReadLine().value_or("");
        if (!address.empty())
            connection = QDBusConnection::connectToBus(QString::fromStdString(address), "bench");
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus("bench");
        if (daemon.pid > 0) kill(daemon.pid, SIGTERM);
        daemon.End(kEndDeadline);
    }
    bool Connected() const { return connection && connection->isConnected(); }

    Child daemon;
    std::string address;
    std::optional<QDBusConnection> connection;
};

QDBusMessage CallProgram(QDBusConnection& bus, const char* interface, const char* method,
                         const QList<QVariant>& arguments = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kServiceName, "/org/mpris/MediaPlayer2", interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, 5000);
}

long long ProgramPositionMs(QDBusConnection& bus) {
    const QDBusMessage reply =
        CallProgram(bus, "org.freedesktop.DBus.Properties", "Get",
                    {QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Position")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    return reply.arguments().first().value<QDBusVariant>().variant().toLongLong() / 1000;
}

// The real program, started as a listener starts it, in a folder of its own (its
// settings and caches live beside it) with a config.ini naming `address` as the current
// chapter's stream and the book and chapter titles; its desktop control on a private
// session bus.
struct RunningProgram {
    RunningProgram(const std::string& address, const std::string& album,
                   const std::string& episode) {
        if (!bus.Connected()) {
            failure = "no private session bus (dbus-daemon)";
            return;
        }
        const std::string program = dir.path + "/velmorandis";
        std::error_code error;
        std::filesystem::copy_file(VELMORANDIS_PROGRAM, program, error);
        std::filesystem::create_directories(dir.path + "/runtime");
        chmod((dir.path + "/runtime").c_str(), 0700);
        std::ofstream(dir.path + "/config.ini")
            << "[config]\r\nalbum=" << album << "\r\nepisode=" << episode << "\r\nurl=" << address
            << "\r\nvoice=80\r\n";
        std::vector<std::pair<std::string, std::string>> changes = {
            {"DBUS_SESSION_BUS_ADDRESS", bus.address},
            {"XDG_RUNTIME_DIR", dir.path + "/runtime"},
            {"XDG_CONFIG_HOME", dir.path + "/config"},
            {"XDG_CACHE_HOME", dir.path + "/cache"},
        };
        if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
            changes.push_back({"QT_QPA_PLATFORM", "offscreen"});
        child = Child::Start({program}, Environment(changes), false, dir.path + "/errors.txt");
        if (child.pid <= 0) {
            failure = "the program did not start";
            return;
        }
        const auto deadline = Clock::now() + kStartDeadline;
        while (!bus.connection->interface()->isServiceRegistered(kServiceName)) {
            if (Clock::now() >= deadline) {
                failure = "the program published no desktop control: " +
                          ReadFile(dir.path + "/errors.txt");
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    ~RunningProgram() {
        if (failure.empty()) CallProgram(*bus.connection, "org.mpris.MediaPlayer2", "Quit");
        child.End(failure.empty() ? std::chrono::milliseconds(kEndDeadline) : 0ms);
    }
    bool Ok() const { return failure.empty(); }

    PrivateBus bus;
    TempDir dir;
    Child child;
    std::string failure;
};

// Code page 936 text, as the program writes its settings: titles too long for their
// places (both scroll), and titles that fit (nothing moves).
const char* const kLongAlbum = "一部书名很长很长很长很长很长的有声小说";
const char* const kLongEpisode = "第一百二十三集 一个很长很长的章节标题";
const char* const kShortAlbum = "三体";
const char* const kShortEpisode = "第1集";

// The program playing `address` with both titles scrolling.
Playing PlayInProgram(const std::string& address) {
    RunningProgram program(address, kLongAlbum, kLongEpisode);
    if (!program.Ok()) {
        Playing failed;
        failed.failure = program.failure;
        return failed;
    }
    CallProgram(*program.bus.connection, "org.mpris.MediaPlayer2.Player", "Play");
    return MeasurePlaying(program.child.pid,
                          [&] { return ProgramPositionMs(*program.bus.connection); });
}

// A thread of a process at one moment.
struct ThreadSample {
    std::string name;
    long long switches = 0;  // context switches, voluntary or not
    long long cpuNs = 0;     // time on a processor (schedstat: nanoseconds, not ticks)
};

// Every thread of `pid` alive now, by thread id.
std::map<int, ThreadSample> SampleThreads(pid_t pid) {
    std::map<int, ThreadSample> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task/";
    DIR* tasks = opendir(folder.c_str());
    if (!tasks) return threads;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        ThreadSample thread;
        thread.name = ReadFile(folder + entry->d_name + "/comm");
        while (!thread.name.empty() && thread.name.back() == '\n') thread.name.pop_back();
        std::istringstream status(ReadFile(folder + entry->d_name + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos)
                thread.switches += std::stoll(line.substr(line.find(':') + 1));
        }
        std::istringstream(ReadFile(folder + entry->d_name + "/schedstat")) >> thread.cpuNs;
        threads[std::atoi(entry->d_name)] = thread;
    }
    closedir(tasks);
    return threads;
}

// The program with a book loaded and nothing playing, for 10 s after its opening has
// settled: with titles that fit (nothing changes: the goal is 0 wake-ups of its own
// threads and < 0.5 ms CPU per second) and with both titles scrolling (its own threads
// should wake only for the frames that change; the per-frame ratio is skin_animation_bench's).
// Own threads: the user-interface thread, threads the program makes ("win-thread")
// and threads the program starts without a name (they keep the program's); every other thread
// (Qt's, GStreamer's, the bus library's) is counted apart and named as `other:<thread name>` in
// wake-ups per second. CPU is summed per thread in nanoseconds (ticks are too coarse for 0.5 ms/s);
// a thread that ended within the 10 s would be missed, so `threads_ended` says how many did.
void BM_ProgramIdle(benchmark::State& state) {
    const bool scrolling = state.range(0) != 0;
    RunningProgram program("http://127.0.0.1:9/chapter.mp3", scrolling ? kLongAlbum : kShortAlbum,
                           scrolling ? kLongEpisode : kShortEpisode);
    if (!program.Ok()) {
        state.SkipWithError(program.failure.c_str());
        return;
    }
    const pid_t pid = program.child.pid;
    std::this_thread::sleep_for(kSettle);
    for (auto _ : state) {
        const auto before = SampleThreads(pid);
        const auto start = Clock::now();
        std::this_thread::sleep_for(10s);
        const auto after = SampleThreads(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        long long own = 0, ownThreads = 0, cpuNs = 0, ended = 0;
        std::map<std::string, long long> others;
        for (const auto& [tid, thread] : after) {
            const auto was = before.find(tid);
            const ThreadSample first = was != before.end() ? was->second : ThreadSample{};
            const long long woke = thread.switches - first.switches;
            cpuNs += thread.cpuNs - first.cpuNs;
            const bool ours = tid == pid || thread.name == "win-thread" ||
                              (after.count(pid) && thread.name == after.at(pid).name);
            if (ours) {
                own += woke;
                ++ownThreads;
            } else {
                others[thread.name] += woke;
            }
        }
        for (const auto& [tid, thread] : before) ended += after.count(tid) ? 0 : 1;
        state.counters["own_wakeups_per_s"] = static_cast<double>(own) / seconds;
        state.counters["own_threads"] = static_cast<double>(ownThreads);
        state.counters["threads_ended"] = static_cast<double>(ended);
        state.counters["cpu_ms_per_s"] = static_cast<double>(cpuNs) / 1e6 / seconds;
        for (const auto& [name, woke] : others)
            state.counters["other:" + name] = static_cast<double>(woke) / seconds;
    }
}
BENCHMARK(BM_ProgramIdle)
    ->ArgName("scrolling")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// ---- Start-up ----

constexpr int kStartUpRuns = 5;

// A client of the X server that sees every top-level window mapped, and whose process
// made it (_NET_WM_PID, which Qt sets).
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
    // Forgets what was mapped before.
    void Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) free(event);
    }
    // Waits until a top-level window of `pid` is mapped; false at the deadline.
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

// Milliseconds from the start to the first window of the child mapped, or -1.
double MillisecondsToMap(MapWatch& watch, const std::function<Child()>& start) {
    watch.Drain();
    const auto begin = Clock::now();
    Child child = start();
    const bool mapped = child.pid > 0 && watch.WaitForMap(child.pid, Clock::now() + kStartDeadline);
    const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (child.pid > 0) kill(child.pid, SIGTERM);
    child.End(kEndDeadline);
    return mapped ? milliseconds : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void BM_StartUp(benchmark::State& state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("needs an X server (run under xvfb-run)");
        return;
    }
    MapWatch watch;
    PrivateBus bus;
    if (!watch.Ok() || !bus.Connected()) {
        state.SkipWithError("no X server connection or no private session bus");
        return;
    }
    std::vector<double> program, empty;
    for (auto _ : state) {
        for (int run = 0; run < kStartUpRuns; ++run) {
            // A fresh folder each time: nothing cached from the run before.
            TempDir dir;
            const std::string copy = dir.path + "/velmorandis";
            std::error_code error;
            std::filesystem::copy_file(VELMORANDIS_PROGRAM, copy, error);
            std::filesystem::create_directories(dir.path + "/runtime");
            chmod((dir.path + "/runtime").c_str(), 0700);
            std::ofstream(dir.path + "/config.ini")
                << "[config]\r\nalbum=" << kShortAlbum << "\r\nepisode=" << kShortEpisode
                << "\r\nurl=http://127.0.0.1:9/chapter.mp3\r\nvoice=80\r\n";
            const auto environment = Environment({{"DBUS_SESSION_BUS_ADDRESS", bus.address},
                                                  {"XDG_RUNTIME_DIR", dir.path + "/runtime"},
                                                  {"XDG_CONFIG_HOME", dir.path + "/config"},
                                                  {"XDG_CACHE_HOME", dir.path + "/cache"}});
            program.push_back(MillisecondsToMap(
                watch, [&] { return Child::Start({copy}, environment, false); }));
            empty.push_back(MillisecondsToMap(watch, [&] {
                return Child::Start({"/proc/self/exe", "--empty-window"}, environment, false);
            }));
        }
    }
    if (std::count(program.begin(), program.end(), -1.0) || std::count(empty.begin(), empty.end(), -1.0)) {
        state.SkipWithError("a window was not mapped before the deadline");
        return;
    }
    state.counters["mapped_ms"] = Median(program);
    state.counters["empty_qt_window_mapped_ms"] = Median(empty);
    state.counters["xEmptyWindow"] = Median(program) / Median(empty);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// An empty 420 x 160 Qt window, shown until the process is ended.
int EmptyWindowMain(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(420, 160);
    window.show();
    return application.exec();
}

// The anchor: this program again, as a bare playbin (BarePlaybinMain).
Playing PlayInBarePlaybin(const std::string& address) {
    Child child =
        Child::Start({"/proc/self/exe", "--bare-playbin", address}, Environment({}), true);
    if (child.pid <= 0) {
        Playing failed;
        failed.failure = "the bare pipeline did not start";
        return failed;
    }
    Playing playing = MeasurePlaying(child.pid, [&] {
        child.WriteLine("position");
        const std::optional<std::string> line = child.ReadLine();
        return line ? std::atoll(line->c_str()) : -1LL;
    });
    child.End(kEndDeadline);
    return playing;
}

void BM_PlayingAgainstBarePlaybin(benchmark::State& state) {
    TempDir dir;
    const std::string chapter = EncodeTypicalChapter(dir.path);
    if (chapter.empty()) {
        state.SkipWithError("could not encode the MP3 (lamemp3enc)");
        return;
    }
    support::LoopbackServer server;
    server.ServePage("/chapter.mp3", chapter, "audio/mpeg");
    server.Start();
    const std::string address = server.Url("/chapter.mp3");
    Playing program, bare;
    for (auto _ : state) {
        program = PlayInProgram(address);
        bare = PlayInBarePlaybin(address);
    }
    if (!program.ok || !bare.ok) {
        state.SkipWithError(("program: " + (program.ok ? "ok" : program.failure) +
                             "; bare playbin: " + (bare.ok ? "ok" : bare.failure))
                                .c_str());
        return;
    }
    state.counters["cpu_ms_per_audio_s"] = program.cpuMsPerAudioSecond;
    state.counters["bare_cpu_ms_per_audio_s"] = bare.cpuMsPerAudioSecond;
    state.counters["xBareCpu"] = program.cpuMsPerAudioSecond / bare.cpuMsPerAudioSecond;
    state.counters["wakeups_per_s"] = program.wakeUpsPerSecond;
    state.counters["bare_wakeups_per_s"] = bare.wakeUpsPerSecond;
    state.counters["peak_rss_mb"] = program.peakResidentMb;
    state.counters["bare_peak_rss_mb"] = bare.peakResidentMb;
    state.counters["rss_anon_mb"] = program.anonymousMb;
    state.counters["rss_file_mb"] = program.fileMb;
    state.counters["bare_rss_anon_mb"] = bare.anonymousMb;
    state.counters["bare_rss_file_mb"] = bare.fileMb;
    state.counters["audio_s"] = program.audioSeconds;
    state.counters["bare_audio_s"] = bare.audioSeconds;
}
BENCHMARK(BM_PlayingAgainstBarePlaybin)->Unit(benchmark::kSecond)->Iterations(1);

// playbin on `address` into a clock-synchronised fake sink, as gst-launch-1.0 would
// run it. Each line on standard input asks for the position in milliseconds (-1 when
// unknown); the end of the input ends the pipeline. The main thread sleeps in read()
// between questions, so the pipeline's own threads are all that run.
int BarePlaybinMain(const char* address) {
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !sink) return 1;
    g_object_set(sink, "sync", TRUE, nullptr);
    g_object_set(pipeline, "uri", address, "audio-sink", sink, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    char line[64];
    while (fgets(line, sizeof line, stdin)) {
        while (GstMessage* message = gst_bus_pop(bus)) gst_message_unref(message);
        gint64 position = -1;
        if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)) position = -1;
        std::printf("%lld\n", position < 0 ? -1LL : static_cast<long long>(position / GST_MSECOND));
        std::fflush(stdout);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--bare-playbin") == 0) return BarePlaybinMain(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--empty-window") == 0) return EmptyWindowMain(argc, argv);
    QCoreApplication application(argc, argv);
    gst_init(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
