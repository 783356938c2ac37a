#pragma once

// The player window on the desktop's media controls: media keys, the sound menu and
// command-line controllers see the book and chapter playing and drive the player
// through the same actions as its own buttons and knob. Without a session bus the
// player runs as it always did and nothing is said. User-interface thread only.

#include <string>

#include "platform/bus/media_player_service.h"
#include "player/player_session.h"

// The bus name's last part, the name shown, and the desktop entry.
inline constexpr const char* kRemoteName = "velmorandis";
inline constexpr const char* kRemoteIdentity = "Velmorandis";
inline constexpr const char* kRemoteDesktopEntry = "velmorandis";

// Publishes the player window of `session` once it exists; false when there is no session bus.
bool PublishPlayerRemote(PlayerSession& session);
// Before the player window and the session's objects go.
void WithdrawPlayerRemote();
// The bus name held; empty while not published.
std::string PlayerRemoteBusName();
// Whether the remote has a comparison of the player's state due (a timer set).
bool PlayerRemoteWatching();

// What the desktop is shown of the player now.
bus::MediaPlayerState PlayerRemoteState(PlayerSession& session);

// The track id of chapter `index` of the book `albumId`: one per chapter and book.
std::string ChapterTrackId(const std::string& albumId, int index);
