#pragma once

// The pictures of the player window and the search window, each drawn at its exact
// pixel size from one palette.

#include <QImage>
#include <QString>
#include <vector>

class QPainter;

namespace artwork {

struct Picture {
    QString fileName;  // inside resources/artwork/
    QImage image;      // ARGB32 premultiplied, at its final size
};

// Every picture, in the order the resource file lists them.
std::vector<Picture> DrawAll();

// The application icon: the sizes the desktop's icon theme gets as pictures (the
// scalable form is drawn by the same routine), and the routine itself.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
void PaintIcon(QPainter& painter, qreal side);
QImage DrawIcon(int side);

}  // namespace artwork
