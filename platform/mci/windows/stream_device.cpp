#include "platform/mci/stream_device.h"

#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/mci/mci_errors.h"
#include "platform/mci/stream_address.h"
#include "platform/mci/stream_replies.h"
#include "platform/text/ansi_text.h"
#include "platform/text/code_page.h"

#include "platform/mci/windows/audio_output.h"
#include "platform/mci/windows/com_ref.h"
#include "platform/mci/windows/range_stream.h"

namespace mci {

namespace {

// How long the making thread waits for the session to resolve its topology (the
// decoder found and connected) once the source is made.
constexpr DWORD kTopologyWaitMs = 10000;
// How long closing waits for the session to close before shutting it down.
constexpr DWORD kCloseWaitMs = 2000;
// How often waits look at the session's events.
constexpr DWORD kEventPollMs = 10;
// How often "play ... wait" looks at the session's events.
constexpr std::chrono::milliseconds kWaitPoll{50};

constexpr std::int64_t kMaxVolume = 1000;
// Presentation times are in units of 100 ns.
constexpr LONGLONG kUnitsPerMs = 10000;

// Debian's mingw-w64 headers and import library lack it; mfplat.dll has it.
using CreateByteStreamOnStream = HRESULT(WINAPI*)(IStream*, IMFByteStream**);

CreateByteStreamOnStream ByteStreamOnStream() {
    static const auto function = reinterpret_cast<CreateByteStreamOnStream>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"mfplat.dll"),
                                                 "MFCreateMFByteStreamOnStream")));
    return function;
}

// A file address's path: "file:///C:/a%20b.mp3" is "C:/a b.mp3".
std::string PathOfFileAddress(std::string_view address) {
    std::string_view rest = address.substr(address.find("://") + 3);
    if (text::EqualsIgnoreCaseAnsi(rest.substr(0, 9), "localhost")) rest.remove_prefix(9);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
    return path;
}

std::wstring WidePath(std::string_view utf8) {
    std::u16string wide = text::Utf8ToWide(utf8);
    return std::wstring(wide.begin(), wide.end());
}

bool IsFile(std::string_view utf8) {
    if (utf8.empty()) return false;
    DWORD attributes = ::GetFileAttributesW(WidePath(utf8).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string HexCode(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

// The session's next event without waiting; empty when there is none.
ComRef<IMFMediaEvent> NextEvent(IMFMediaSession* session) {
    ComRef<IMFMediaEvent> event;
    if (FAILED(session->GetEvent(MF_EVENT_FLAG_NO_WAIT, event.Out()))) return {};
    return event;
}

// The making thread's membership of the process's multithreaded apartment, for as long
// as it lives.
struct ApartmentMember {
    ApartmentMember() : joined(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ApartmentMember() {
        if (joined) ::CoUninitialize();
    }
    bool joined;
};

}  // namespace

bool StreamDevicesReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // The commands come from threads that may never have joined an apartment (or
        // joined the user interface's single-threaded one): the multithreaded
        // apartment is kept for the process, so that the session's free-threaded
        // objects are called from any of them as from a member. Held for good.
        CO_MTA_USAGE_COOKIE apartment = nullptr;
        ::CoIncrementMTAUsage(&apartment);
        ready = SUCCEEDED(::MFStartup(MF_VERSION, MFSTARTUP_LITE)) && ByteStreamOnStream();
    });
    return ready;
}

int StreamUriForElement(std::string_view element, std::string& uri) {
    std::string path;
    if (std::string_view scheme = SchemeOf(element); !scheme.empty()) {
        if (text::EqualsIgnoreCaseAnsi(scheme, "http") ||
            text::EqualsIgnoreCaseAnsi(scheme, "https")) {
            uri = EscapeForUri(text::AnsiToUtf8Bytes(element));
            return 0;
        }
        if (!text::EqualsIgnoreCaseAnsi(scheme, "file")) return MCIERR_INVALID_DEVICE_NAME;
        path = PathOfFileAddress(text::AnsiToUtf8Bytes(element));
    } else {
        path = text::AnsiToUtf8Bytes(element);
    }
    if (!IsFile(path)) return MCIERR_FILE_NOT_FOUND;
    uri = "file:" + path;
    return 0;
}

// Shared by the device and its making thread; guarded by `lock`.
struct StreamDevice::Preparation {
    std::mutex lock;
    std::condition_variable doneSignal;
    bool done = false;
    // The device has gone: the thread shuts down what it made.
    bool abandoned = false;
    // The network stream, once connected: abandoning it ends its reads early.
    ComRef<RangeStream> network;

    // Results, when done.
    int error = 0;
    std::string failure;
    ComRef<IMFMediaSource> source;
    ComRef<IMFMediaSession> session;
    std::optional<std::int64_t> lengthMs;
};

struct StreamDevice::Media {
    ComRef<RangeStream> network;
    ComRef<IMFMediaSource> source;
    ComRef<IMFMediaSession> session;
    ComRef<IMFPresentationClock> clock;
    ComRef<IMFRateControl> rate;
    std::optional<std::int64_t> lengthMs;
};

namespace {

struct Made {
    int error = 0;
    std::string failure;
    ComRef<IMFMediaSource> source;
    ComRef<IMFMediaSession> session;
    std::optional<std::int64_t> lengthMs;
};

// The source's first audio stream into the output, every other stream left out.
ComRef<IMFTopology> MakeTopology(IMFMediaSource* source, IMFPresentationDescriptor* presentation,
                                 AudioOutput output) {
    ComRef<IMFTopology> topology;
    if (FAILED(::MFCreateTopology(topology.Out()))) return {};
    DWORD count = 0;
    presentation->GetStreamDescriptorCount(&count);
    bool connected = false;
    for (DWORD i = 0; i < count; ++i) {
        BOOL selected = FALSE;
        ComRef<IMFStreamDescriptor> stream;
        if (FAILED(presentation->GetStreamDescriptorByIndex(i, &selected, stream.Out()))) continue;
        ComRef<IMFMediaTypeHandler> handler;
        GUID major{};
        if (connected || FAILED(stream->GetMediaTypeHandler(handler.Out())) ||
            FAILED(handler->GetMajorType(&major)) || major != MFMediaType_Audio) {
            presentation->DeselectStream(i);
            continue;
        }
        presentation->SelectStream(i);
        ComRef<IMFActivate> sink = MakeAudioOutput(output);
        ComRef<IMFTopologyNode> sourceNode, outputNode;
        if (!sink || FAILED(::MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, sourceNode.Out())) ||
            FAILED(::MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, outputNode.Out()))) {
            return {};
        }
        sourceNode->SetUnknown(MF_TOPONODE_SOURCE, source);
        sourceNode->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, presentation);
        sourceNode->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, stream.get());
        outputNode->SetObject(sink.get());
        topology->AddNode(sourceNode.get());
        topology->AddNode(outputNode.get());
        if (FAILED(sourceNode->ConnectOutput(0, outputNode.get(), 0))) return {};
        connected = true;
    }
    return connected ? topology : ComRef<IMFTopology>();
}

// Waits for the session to resolve its topology: true when it is ready.
bool WaitForTopology(IMFMediaSession* session) {
    const ULONGLONG end = ::GetTickCount64() + kTopologyWaitMs;
    while (::GetTickCount64() < end) {
        ComRef<IMFMediaEvent> event = NextEvent(session);
        if (!event) {
            ::Sleep(kEventPollMs);
            continue;
        }
        MediaEventType type = MEUnknown;
        HRESULT status = S_OK;
        event->GetType(&type);
        event->GetStatus(&status);
        if (FAILED(status)) return false;
        if (type == MESessionTopologyStatus) {
            UINT32 topologyStatus = 0;
            event->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &topologyStatus);
            if (topologyStatus == MF_TOPOSTATUS_READY) return true;
        }
    }
    return false;
}

void ShutDown(IMFMediaSession* session, IMFMediaSource* source) {
    if (session) {
        if (SUCCEEDED(session->Close())) {
            const ULONGLONG end = ::GetTickCount64() + kCloseWaitMs;
            while (::GetTickCount64() < end) {
                ComRef<IMFMediaEvent> event = NextEvent(session);
                if (!event) {
                    ::Sleep(kEventPollMs);
                    continue;
                }
                MediaEventType type = MEUnknown;
                event->GetType(&type);
                if (type == MESessionClosed) break;
            }
        }
        session->Shutdown();
    }
    if (source) source->Shutdown();
}

// The making thread's work: the byte stream, the source, the topology, the session.
Made MakeSession(const std::string& uri, AudioOutput output,
                 const std::function<void(const ComRef<RangeStream>&)>& connected) {
    Made made;
    ComRef<IMFByteStream> bytes;
    ComRef<RangeStream> network;
    if (uri.starts_with("file:")) {
        if (FAILED(::MFCreateFile(MF_ACCESSMODE_READ, MF_OPENMODE_FAIL_IF_NOT_EXIST,
                                  MF_FILEFLAGS_NONE, WidePath(uri.substr(5)).c_str(),
                                  bytes.Out()))) {
            made.error = MCIERR_FILE_NOT_FOUND;
            made.failure = "unplayable: cannot open the file";
            return made;
        }
    } else {
        network = RangeStream::Open(uri, made.failure);
        if (!network) {
            made.error = MCIERR_FILE_NOT_FOUND;
            return made;
        }
        connected(network);
        if (FAILED(ByteStreamOnStream()(network.get(), bytes.Out()))) {
            made.error = MCIERR_CANNOT_LOAD_DRIVER;
            made.failure = "lost: no byte stream";
            return made;
        }
    }
    // The catalogue's streams are MP3 whatever their names say.
    if (ComRef<IMFAttributes> attributes = QueryRef<IMFAttributes>(bytes.get()))
        attributes->SetString(MF_BYTESTREAM_CONTENT_TYPE, L"audio/mpeg");

    ComRef<IMFSourceResolver> resolver;
    ComRef<IUnknown> object;
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    HRESULT resolved = ::MFCreateSourceResolver(resolver.Out());
    if (SUCCEEDED(resolved)) {
        resolved = resolver->CreateObjectFromByteStream(
            bytes.get(), L"stream.mp3",
            MF_RESOLUTION_MEDIASOURCE |
                MF_RESOLUTION_CONTENT_DOES_NOT_HAVE_TO_MATCH_EXTENSION_OR_MIME_TYPE,
            nullptr, &type, object.Out());
    }
    made.source = QueryRef<IMFMediaSource>(object.get());
    if (FAILED(resolved) || !made.source) {
        // A network read that failed on the way is the reason; else the bytes are
        // not a stream this machine can play.
        made.failure = network ? network->Failure() : std::string();
        made.error = made.failure.empty() ? MCIERR_INVALID_FILE : MCIERR_FILE_NOT_FOUND;
        if (made.failure.empty()) made.failure = "unplayable: not audio (" + HexCode(resolved) + ")";
        made.source.Reset();
        return made;
    }

    ComRef<IMFPresentationDescriptor> presentation;
    ComRef<IMFTopology> topology;
    if (SUCCEEDED(made.source->CreatePresentationDescriptor(presentation.Out()))) {
        UINT64 duration = 0;
        if (SUCCEEDED(presentation->GetUINT64(MF_PD_DURATION, &duration)) && duration > 0)
            made.lengthMs = static_cast<std::int64_t>(duration / kUnitsPerMs);
        topology = MakeTopology(made.source.get(), presentation.get(), output);
    }
    if (!topology || FAILED(::MFCreateMediaSession(nullptr, made.session.Out())) ||
        FAILED(made.session->SetTopology(0, topology.get())) ||
        !WaitForTopology(made.session.get())) {
        made.error = MCIERR_INVALID_FILE;
        made.failure = "unplayable: not audio (no sound stream to decode)";
        ShutDown(made.session.get(), made.source.get());
        made.session.Reset();
        made.source.Reset();
    }
    return made;
}

}  // namespace

StreamDevice::StreamDevice(std::string uri, AudioOutput output, std::chrono::milliseconds openWait)
    : uri(std::move(uri)), output(output), openWait(openWait) {}

StreamDevice::~StreamDevice() { Release(); }

// Lets go of the session, or of the making still under way: its thread finishes on
// its own (a request in progress keeps it up to the network's time-outs) and shuts
// down what it made.
void StreamDevice::Release() {
    if (preparation) {
        std::lock_guard guard(preparation->lock);
        preparation->abandoned = true;
        if (preparation->network) preparation->network->Abandon();
        preparation.reset();
    }
    if (media) {
        if (media->network) media->network->Abandon();
        ShutDown(media->session.get(), media->source.get());
        media.reset();
    }
}

int StreamDevice::Open(const std::string& uri, AudioOutput output, std::chrono::milliseconds wait,
                       std::unique_ptr<StreamDevice>& device) {
    std::unique_ptr<StreamDevice> opened(new StreamDevice(uri, output, wait));
    if (int error = opened->Prepare(wait)) {
        // As on every platform: a network stream that failed inside the open opens
        // broken with its reason; a file fails the open.
        if (uri.starts_with("file:") || opened->failure.empty()) return error;
    }
    device = std::move(opened);
    return 0;
}

int StreamDevice::Prepare(std::chrono::milliseconds wait) {
    auto shared = std::make_shared<Preparation>();
    preparation = shared;
    std::thread([shared, uri = uri, output = output] {
        ApartmentMember apartment;
        Made made = MakeSession(uri, output, [&shared](const ComRef<RangeStream>& network) {
            std::lock_guard guard(shared->lock);
            shared->network = network;
            if (shared->abandoned) network->Abandon();
        });
        std::unique_lock guard(shared->lock);
        if (shared->abandoned) {
            guard.unlock();
            ShutDown(made.session.get(), made.source.get());
            return;
        }
        shared->error = made.error;
        shared->failure = std::move(made.failure);
        shared->source = std::move(made.source);
        shared->session = std::move(made.session);
        shared->lengthMs = made.lengthMs;
        shared->done = true;
        shared->doneSignal.notify_all();
    }).detach();
    {
        std::unique_lock guard(shared->lock);
        shared->doneSignal.wait_for(guard, wait, [&] { return shared->done; });
        if (!shared->done) return 0;
    }
    const int error = preparation->error;
    Adopt();
    return error;
}

void StreamDevice::Adopt() {
    if (!preparation) return;
    std::shared_ptr<Preparation> made;
    {
        std::lock_guard guard(preparation->lock);
        if (!preparation->done) return;
        made = std::move(preparation);
    }
    if (made->error) {
        Fail(made->failure.empty() ? "lost: unknown error" : made->failure);
        return;
    }
    media = std::make_unique<Media>();
    media->network = made->network;
    media->source = made->source;
    media->session = made->session;
    media->lengthMs = made->lengthMs;
    ComRef<IMFClock> clock;
    if (SUCCEEDED(media->session->GetClock(clock.Out())))
        media->clock = QueryRef<IMFPresentationClock>(clock.get());
    ::MFGetService(media->session.get(), MF_RATE_CONTROL_SERVICE, __uuidof(IMFRateControl),
                   reinterpret_cast<void**>(media->rate.Out()));
    prerolled = true;
    ApplySpeed();
    ApplyVolume();
    if (target != Target::Playing) {
        pendingFromMs.reset();
        return;
    }
    std::int64_t from = pendingFromMs.value_or(0);
    pendingFromMs.reset();
    std::optional<std::int64_t> length = LengthMs();
    if (length && from > *length) from = 0;
    StartAt(from);
}

void StreamDevice::TakeEvents() {
    Adopt();
    if (!media) return;
    while (ComRef<IMFMediaEvent> event = NextEvent(media->session.get())) {
        MediaEventType type = MEUnknown;
        HRESULT status = S_OK;
        event->GetType(&type);
        event->GetStatus(&status);
        if (FAILED(status)) {
            std::string lost = media->network ? media->network->Failure() : std::string();
            Fail(lost.empty() ? "lost: playback failed (" + HexCode(status) + ")" : lost);
            continue;
        }
        switch (type) {
            case MESessionStarted: starting = false; break;
            case MESessionEnded: OnEnd(); break;
            case MEError: Fail("lost: playback failed"); break;
            default: break;
        }
    }
    // A network read that failed is the end of the stream's bytes: what the decoder
    // still holds may play on or the source may wait for ever (both seen under Wine),
    // so the loss is taken at once, where the stream stands.
    if (!broken && !ended && media && media->network) {
        if (std::string lost = media->network->Failure(); !lost.empty()) {
            lastPositionMs = PositionMs();
            PauseSession();
            Fail(lost);
        }
    }
}

void StreamDevice::Fail(std::string reason) {
    if (!broken) failure = std::move(reason);
    broken = true;
    running = false;
}

// The session says the stream has ended: the end, unless a read of the network failed
// on the way (the decoder takes a failed read for the end of its bytes).
void StreamDevice::OnEnd() {
    running = false;
    starting = false;
    std::string lost = media && media->network ? media->network->Failure() : std::string();
    if (!lost.empty()) {
        if (media->clock) {
            MFTIME now = 0;
            if (SUCCEEDED(media->clock->GetTime(&now)) && now > 0) lastPositionMs = now / kUnitsPerMs;
        }
        Fail(lost);
        return;
    }
    ended = true;
}

// A stream that broke off is made afresh from its start.
int StreamDevice::Restart() {
    Release();
    prerolled = ended = broken = running = starting = positionHeld = false;
    failure.clear();
    pendingFromMs.reset();
    startFromMs.reset();
    lastPositionMs = 0;
    appliedSpeed = 0;
    target = Target::Stopped;
    if (int error = Prepare(openWait)) {
        broken = true;
        return error;
    }
    return 0;
}

void StreamDevice::PauseSession() {
    if (media && running) media->session->Pause();
    running = false;
}

// Under Wine a start at a place while the session runs is ignored (measured): the
// session is paused first, and a start from pause goes to the place.
bool StreamDevice::StartAt(std::int64_t positionMs) {
    if (!media) return false;
    PauseSession();
    ApplySpeed();
    PROPVARIANT at;
    ::PropVariantInit(&at);
    at.vt = VT_I8;
    at.hVal.QuadPart = positionMs * kUnitsPerMs;
    if (FAILED(media->session->Start(&GUID_NULL, &at))) return false;
    running = true;
    starting = true;
    ended = false;
    lastPositionMs = positionMs;
    startFromMs.reset();
    return true;
}

// Starts from where the session stands (paused), or from its start (never started).
bool StreamDevice::StartHere() {
    if (!media) return false;
    ApplySpeed();
    PROPVARIANT here;
    ::PropVariantInit(&here);
    if (FAILED(media->session->Start(&GUID_NULL, &here))) return false;
    running = true;
    return true;
}

void StreamDevice::ApplySpeed() {
    if (!media || !media->rate || speed == appliedSpeed) return;
    if (SUCCEEDED(media->rate->SetRate(FALSE, static_cast<float>(speed) / kNormalSpeed)))
        appliedSpeed = speed;
}

// Loudness follows the cube of the amplitude closely enough that equal steps of the
// level sound like equal steps. The fake output has no volume: the level is kept.
void StreamDevice::ApplyVolume() {
    if (!media) return;
    ComRef<IMFSimpleAudioVolume> control;
    if (FAILED(::MFGetService(media->session.get(), MR_POLICY_VOLUME_SERVICE,
                              __uuidof(IMFSimpleAudioVolume),
                              reinterpret_cast<void**>(control.Out())))) {
        return;
    }
    const float level = static_cast<float>(volume) / kMaxVolume;
    control->SetMasterVolume(level * level * level);
}

std::int64_t StreamDevice::PositionMs() {
    if (ended) return LengthMs().value_or(lastPositionMs);
    if (broken || !prerolled || starting) return lastPositionMs;
    if (positionHeld && target != Target::Playing) return lastPositionMs;
    MFTIME now = 0;
    if (media && media->clock && SUCCEEDED(media->clock->GetTime(&now)) && now >= 0) {
        std::int64_t ms = now / kUnitsPerMs;
        if (std::optional<std::int64_t> length = LengthMs(); length && ms > *length) ms = *length;
        lastPositionMs = ms;
    }
    return lastPositionMs;
}

std::optional<std::int64_t> StreamDevice::LengthMs() const {
    if (!media || broken) return std::nullopt;
    return media->lengthMs;
}

StreamFacts StreamDevice::Facts() const {
    return {target, prerolled, ended, broken, volume, speed, failure};
}

int StreamDevice::Play(std::optional<std::int64_t> fromMs, bool wait) {
    TakeEvents();
    if (broken) {
        // Broken before any play (inside or just after the open): left so, for the
        // caller to read why and decide whether to try again. Broken off while played:
        // made again from its start.
        if (!played) return 0;
        if (int error = Restart()) return error;
    }
    played = true;
    if (!prerolled) {
        // Played (from there) once ready.
        if (fromMs && *fromMs < 0) return MCIERR_OUTOFRANGE;
        pendingFromMs = fromMs;
        target = Target::Playing;
        positionHeld = false;
        return 0;
    }
    bool started = true;
    if (fromMs) {
        std::optional<std::int64_t> length = LengthMs();
        if (*fromMs < 0 || (length && *fromMs > *length)) return MCIERR_OUTOFRANGE;
        started = StartAt(*fromMs);
    } else if (ended) {
        // Played to its end: play again from the start.
        started = StartAt(0);
    } else if (startFromMs) {
        started = StartAt(*startFromMs);
    } else if (!running) {
        started = StartHere();
    }
    if (!started) {
        Fail("lost: the session did not start");
        return MCIERR_HARDWARE;
    }
    target = Target::Playing;
    positionHeld = false;
    while (wait && !ended && !broken) {
        std::this_thread::sleep_for(kWaitPoll);
        TakeEvents();
    }
    return 0;
}

int StreamDevice::Pause() {
    TakeEvents();
    if (ended || broken) return 0;
    if (!positionHeld) lastPositionMs = PositionMs();
    positionHeld = true;
    PauseSession();
    target = Target::Paused;
    return 0;
}

int StreamDevice::Resume() {
    TakeEvents();
    if (target != Target::Paused || ended || broken) return 0;
    return Play(std::nullopt, false);
}

int StreamDevice::Stop() {
    TakeEvents();
    if (!broken && !ended) {
        if (!positionHeld) lastPositionMs = PositionMs();
        positionHeld = true;
        PauseSession();
    }
    target = Target::Stopped;
    return 0;
}

int StreamDevice::Seek(SeekTarget seekTarget, std::int64_t positionMs) {
    TakeEvents();
    if (broken) {
        if (int error = Restart()) return error;
    }
    if (!prerolled) return MCIERR_DEVICE_NOT_READY;
    std::optional<std::int64_t> length = LengthMs();
    std::int64_t to = 0;
    switch (seekTarget) {
        case SeekTarget::Start: to = 0; break;
        case SeekTarget::End:
            if (!length) return MCIERR_HARDWARE;
            to = *length;
            break;
        case SeekTarget::Position:
            if (positionMs < 0 || (length && positionMs > *length)) return MCIERR_OUTOFRANGE;
            to = positionMs;
            break;
    }
    // Seeking leaves the device stopped at the new place; the next play starts there.
    PauseSession();
    target = Target::Stopped;
    ended = false;
    starting = false;
    lastPositionMs = to;
    positionHeld = true;
    startFromMs = to;
    return 0;
}

int StreamDevice::Status(StatusItem item, std::optional<std::int64_t> track, std::string& reply) {
    TakeEvents();
    return StreamStatusReply(
        item, track, Facts(), [this] { return PositionMs(); }, [this] { return LengthMs(); }, reply);
}

int StreamDevice::SetTimeFormat(std::string_view format) { return StreamTimeFormat(format); }

int StreamDevice::SetVolume(std::int64_t level) {
    if (level < 0 || level > kMaxVolume) return MCIERR_OUTOFRANGE;
    volume = level;
    ApplyVolume();
    return 0;
}

int StreamDevice::SetSpeed(std::int64_t asked) {
    if (asked < kMinSpeed || asked > kMaxSpeed) return MCIERR_OUTOFRANGE;
    TakeEvents();
    speed = asked;
    // A stream not ready takes the rate when it is; a rate the session refuses now
    // is tried again at the next start.
    ApplySpeed();
    return 0;
}

}  // namespace mci
