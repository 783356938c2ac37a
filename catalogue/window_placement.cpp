/*
 * Fits the wanted client size to the area less the frame, with the minimum taking precedence,
 * places the frame's outer rectangle beside the player or at a fixed offset, and pulls it into the
 * area; the left and top margins then give the client corner.
 */
#include "catalogue/window_placement.h"

#include <algorithm>

namespace {

// `start` moved so that [start, start + length) lies within [low, high); to `low` when
// it cannot.
int Within(int start, int length, int low, int high) {
    // Start 900 with length 300 in [0, 1000) gives min(900, 700) = 700; when length exceeds the
    // span, high - length falls below low and max returns low.
    return std::max(low, std::min(start, high - length));
}

}  // namespace

win::RECT PlaceBesidePlayer(const win::RECT& player, win::SIZE wanted, win::SIZE minimum,
                            const win::RECT& area, const FrameMargins& frame) {
    const int frameWidth = frame.left + frame.right;
    const int frameHeight = frame.top + frame.bottom;
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    const int width = std::max(std::min(wanted.cx, areaWidth - frameWidth), minimum.cx);
    const int height = std::max(std::min(wanted.cy, areaHeight - frameHeight), minimum.cy);
    const int outerWidth = width + frameWidth;
    const int outerHeight = height + frameHeight;

    win::POINT corner;  // the frame's top-left
    const bool noPlayer = player.left == player.right && player.top == player.bottom;
    if (noPlayer) {
        corner = {area.left + kPlaceWithoutPlayer.x, area.top + kPlaceWithoutPlayer.y};
    } else {
        const int rightRoom = area.right - (player.right + kBesideGap);
        const int leftRoom = (player.left - kBesideGap) - area.left;
        // With rightRoom 200, leftRoom 500 and outerWidth 408, neither test holds, so the window
        // goes left; when both rooms are short the larger wins, and a tie goes right.
        const bool right =
            rightRoom >= outerWidth || (leftRoom < outerWidth && rightRoom >= leftRoom);
        corner.x = right ? player.right + kBesideGap : player.left - kBesideGap - outerWidth;
        corner.y = player.top;
    }
    corner.x = Within(corner.x, outerWidth, area.left, area.right);
    corner.y = Within(corner.y, outerHeight, area.top, area.bottom);
    const int left = corner.x + frame.left;
    const int top = corner.y + frame.top;
    return {left, top, left + width, top + height};
}
