#include "catalogue/window_placement.h"

#include <algorithm>

namespace {

// `start` moved so that [start, start + length) lies within [low, high); to `low` when
// it cannot.
int Within(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

}  // namespace

QRect PlaceBesidePlayer(const QRect& player, QSize wanted, QSize minimum, const QRect& area,
                        const QMargins& frame) {
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize size = wanted.boundedTo(area.size() - frameExtra).expandedTo(minimum);
    const QSize outer = size + frameExtra;
    const int areaRight = area.x() + area.width();
    const int areaBottom = area.y() + area.height();

    QPoint corner;  // the frame's top-left
    if (player.isNull()) {
        corner = area.topLeft() + kPlaceWithoutPlayer;
    } else {
        const int playerRight = player.x() + player.width();
        const int rightRoom = areaRight - (playerRight + kBesideGap);
        const int leftRoom = (player.x() - kBesideGap) - area.x();
        const bool right =
            rightRoom >= outer.width() || (leftRoom < outer.width() && rightRoom >= leftRoom);
        corner.setX(right ? playerRight + kBesideGap : player.x() - kBesideGap - outer.width());
        corner.setY(player.y());
    }
    corner.setX(Within(corner.x(), outer.width(), area.x(), areaRight));
    corner.setY(Within(corner.y(), outer.height(), area.y(), areaBottom));
    return QRect(corner + QPoint(frame.left(), frame.top()), size);
}
