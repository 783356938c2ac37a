#pragma once

// The pictures of the player window and the search window, each drawn at its exact
// pixel size from one palette.

#include <QImage>
#include <QString>
#include <vector>

namespace artwork {

struct Picture {
    QString fileName;  // inside resources/artwork/
    QImage image;      // ARGB32 premultiplied, at its final size
};

// Every picture, in the order the resource file lists them.
std::vector<Picture> DrawAll();

}  // namespace artwork
