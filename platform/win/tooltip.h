#pragma once

// The platform's tooltip: one small window of text near the cursor, shown for a window
// of ours and gone when asked or when the window goes. User-interface thread only.

#include <string>

#include "platform/win/window.h"

namespace win {

// How long the cursor rests on something before its tooltip shows, in milliseconds.
constexpr UINT kToolTipDelay = 700;

// Shows `text` (code page 936) at the screen point for `owner`, replacing any tooltip
// shown; an empty text hides it.
void ShowToolTip(HWND owner, int x, int y, const std::string& text);
void HideToolTip();
// The text of the tooltip on screen; empty when none shows.
std::string ShownToolTip();

}  // namespace win
