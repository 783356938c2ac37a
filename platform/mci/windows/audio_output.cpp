#include "platform/mci/windows/audio_output.h"

#include <mutex>

namespace mci {

namespace {

// Takes each sample of decoded sound at its presentation time and drops it: the
// grabber sink follows the presentation clock (its "ignore clock" attribute stays
// false), so the stream is consumed in real time, as by a sound card.
class DiscardingGrabber final : public IMFSampleGrabberSinkCallback {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(IMFSampleGrabberSinkCallback) ||
            iid == __uuidof(IMFClockStateSink)) {
            *out = static_cast<IMFSampleGrabberSinkCallback*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE OnClockStart(MFTIME, LONGLONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnClockStop(MFTIME) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnClockPause(MFTIME) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnClockRestart(MFTIME) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnClockSetRate(MFTIME, float) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnSetPresentationClock(IMFPresentationClock*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnProcessSample(REFGUID, DWORD, LONGLONG, LONGLONG, const BYTE*,
                                              DWORD) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnShutdown() override { return S_OK; }

private:
    ~DiscardingGrabber() = default;
    LONG references = 1;
};

ComRef<IMFActivate> MakeFakeOutput() {
    ComRef<IMFMediaType> pcm;
    if (FAILED(MFCreateMediaType(pcm.Out()))) return {};
    pcm->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    pcm->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
    ComRef<IMFSampleGrabberSinkCallback> grabber(new DiscardingGrabber);
    ComRef<IMFActivate> activate;
    if (FAILED(MFCreateSampleGrabberSinkActivate(pcm.get(), grabber.get(), activate.Out())))
        return {};
    return activate;
}

// Whether the streaming audio renderer opens on this machine (a machine without a
// sound device has none to open). Tried once per process.
bool RendererWorks() {
    static std::once_flag probed;
    static bool works = false;
    std::call_once(probed, [] {
        ComRef<IMFActivate> activate;
        if (FAILED(MFCreateAudioRendererActivate(activate.Out()))) return;
        ComRef<IMFMediaSink> sink;
        if (SUCCEEDED(activate->ActivateObject(__uuidof(IMFMediaSink),
                                               reinterpret_cast<void**>(sink.Out())))) {
            works = true;
            sink->Shutdown();
        }
        activate->ShutdownObject();
    });
    return works;
}

}  // namespace

ComRef<IMFActivate> MakeAudioOutput(AudioOutput output) {
    if (output == AudioOutput::Automatic && RendererWorks()) {
        ComRef<IMFActivate> renderer;
        if (SUCCEEDED(MFCreateAudioRendererActivate(renderer.Out()))) return renderer;
    }
    return MakeFakeOutput();
}

}  // namespace mci
