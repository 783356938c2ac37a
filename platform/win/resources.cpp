#include "platform/win/resources.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace win {

std::optional<std::string> LoadResourceBytes(std::string_view name) {
    // The toolkit's resources are files under ":/"; a folder of them opens as well.
    const QString path =
        QStringLiteral(":/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace win
