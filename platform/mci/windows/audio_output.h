#pragma once

// The sink the stream device's Media Session plays into. Included by backend sources
// only.

#include "platform/mci/mci.h"

#include "platform/mci/windows/com_ref.h"

namespace mci {

// A new output for one stream, as an activation object for the session's topology:
// with AudioOutput::Automatic the streaming audio renderer when this machine has a
// sound device it can open, else the clock-synchronised fake output (a sample grabber
// that discards the sound). Empty only when Media Foundation has neither.
ComRef<IMFActivate> MakeAudioOutput(AudioOutput output);

}  // namespace mci
