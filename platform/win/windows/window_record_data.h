#pragma once

// A window record on Windows: the form's data, which the build takes from the
// designer form (resources/*.ui) with velmorandis_add_window_record. The player window
// is a plain top-level window, so its caption and client size are all there is.

namespace win {

struct WindowRecord {
    const char* name;     // the form's class
    const char* caption;  // code page 936
    int clientWidth;
    int clientHeight;
};

}  // namespace win
