#include "platform/bus/media_player_service.h"

// Windows has no session bus: the player is never published, and every call on an
// unpublished service is the no-op it is on Linux without a bus.
namespace bus {

struct MediaPlayerService::Session {};

MediaPlayerService::MediaPlayerService() = default;
MediaPlayerService::~MediaPlayerService() = default;

bool MediaPlayerService::Publish(const MediaPlayerIdentity&, MediaPlayerControls) { return false; }
bool MediaPlayerService::Published() const { return false; }
std::string MediaPlayerService::BusName() const { return {}; }
void MediaPlayerService::Refresh() {}
bool MediaPlayerService::Watching() const { return false; }
void MediaPlayerService::AnnounceSeeked(std::int64_t) {}
void MediaPlayerService::Withdraw() {}

}  // namespace bus
