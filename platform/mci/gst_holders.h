#pragma once

// Owning holders for the GStreamer and GLib handles of this folder: each gives its
// handle back with the library's own release call when it goes out of scope.

#include <gst/gst.h>

#include <memory>

namespace mci {

struct GstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GstTagListUnref {
    void operator()(GstTagList* tags) const { gst_tag_list_unref(tags); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

// One reference to a GstObject each (elements, buses).
using ElementRef = std::unique_ptr<GstElement, GstObjectUnref>;
using BusRef = std::unique_ptr<GstBus, GstObjectUnref>;
using MessageRef = std::unique_ptr<GstMessage, GstMessageUnref>;
using TagListRef = std::unique_ptr<GstTagList, GstTagListUnref>;
using ErrorRef = std::unique_ptr<GError, GErrorFree>;
using GStringRef = std::unique_ptr<gchar, GFree>;

// Holds a newly made element. A new element's reference is floating; sinking it
// makes the holder its owner, so that a bin it is given to takes a reference of
// its own and the holder's release is always due.
inline ElementRef HoldNewElement(GstElement* element) {
    if (element) gst_object_ref_sink(element);
    return ElementRef(element);
}

}  // namespace mci
