#pragma once

// The GStreamer audio sink the stream device plays into.

#include <gst/gst.h>

#include "platform/mci/gst_holders.h"
#include "platform/mci/mci.h"

namespace mci {

// A new sink for one stream: with AudioOutput::Automatic the desktop's audio sink when
// one works on this machine, else the clock-synchronised fake sink. Null only when
// GStreamer has neither. The holder owns the sink; a bin it is given to takes its own
// reference.
ElementRef MakeAudioSink(AudioOutput output);

}  // namespace mci
