#pragma once

// Desktop notifications: org.freedesktop.Notifications.Notify on the user's session
// bus. Without a bus that answers, nothing is sent and nothing waits. Texts are UTF-8.
// User-interface thread only. On Windows, which has no session bus, a notification is a
// balloon of an icon of the program's in the notification area: the icon is there
// until kNotificationTimeoutMs after the last balloon, or until exit; the summary is cut
// to the balloon's 63 characters and the body to its 255, and `NoBus` means that there
// is no notification area to show it in.

#include <string>

namespace bus {

enum class NotifyOutcome {
    // Handed to the bus; the notification server shows it as it sees fit.
    Sent,
    // No session bus answers.
    NoBus,
    // A bus, but the message could not be sent.
    Failed,
};

// How long the server is asked to show a notification, in milliseconds.
inline constexpr int kNotificationTimeoutMs = 8000;
// Longer texts are cut (at a character boundary) before they are sent.
inline constexpr int kMaxNotificationChars = 256;

// Asks the notification server to show `summary` and `body` for `appName`. The call's
// answer is not waited for.
NotifyOutcome Notify(const std::string& appName, const std::string& summary,
                     const std::string& body);

}  // namespace bus
