#include "player/artwork.h"

#include <QFile>
#include <QString>

// The resource initialiser lives in a static library; naming it here keeps the linker
// from dropping it. Outside any namespace, as Qt requires.
static void InitialiseArtwork() { Q_INIT_RESOURCE(artwork); }

std::string ArtworkBytes(std::string_view fileName) {
    static const bool initialised = (InitialiseArtwork(), true);
    (void)initialised;
    QFile file(QStringLiteral(":/artwork/") +
               QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size())));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
