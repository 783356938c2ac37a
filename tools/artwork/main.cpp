// Draws the artwork: `artwork <resources folder>` writes every picture to
// <resources folder>/artwork/ and the resource list to <resources folder>/artwork.qrc,
// and the application icon to <resources folder>/icons/hicolor/: a picture per size and
// the scalable form.
// `artwork --preview <file.png>` writes a sketch of the player face, at twice the size,
// over a light and a dark desktop, for judging the pictures together.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <map>

#include "artwork.h"

namespace {

bool WriteResourceList(const QString& path, const std::vector<artwork::Picture>& pictures) {
    QByteArray text = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    for (const artwork::Picture& picture : pictures) {
        text += "    <file>artwork/" + picture.fileName.toUtf8() + "</file>\n";
    }
    text += "</qresource>\n</RCC>\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

int WriteAll(const QString& resourcesFolder) {
    const std::vector<artwork::Picture> pictures = artwork::DrawAll();
    QDir folder(resourcesFolder);
    if (!folder.mkpath("artwork")) {
        std::fprintf(stderr, "artwork: cannot make %s/artwork\n", qPrintable(resourcesFolder));
        return 1;
    }
    for (const artwork::Picture& picture : pictures) {
        const QString path = folder.filePath("artwork/" + picture.fileName);
        if (!picture.image.save(path, "PNG")) {
            std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!WriteResourceList(folder.filePath("artwork.qrc"), pictures)) {
        std::fprintf(stderr, "artwork: cannot write artwork.qrc\n");
        return 1;
    }
    std::printf("artwork: %zu pictures written to %s\n", pictures.size(),
                qPrintable(folder.filePath("artwork")));
    return 0;
}

// The icon theme's layout: hicolor/<n>x<n>/apps/ and hicolor/scalable/apps/.
int WriteIcons(const QString& resourcesFolder) {
    QDir folder(resourcesFolder);
    for (int side : artwork::kIconSizes) {
        const QString relative = QString("icons/hicolor/%1x%1/apps").arg(side);
        const QString path = relative + "/velmorandis.png";
        if (!folder.mkpath(relative) ||
            !artwork::DrawIcon(side).save(folder.filePath(path), "PNG")) {
            std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(folder.filePath(path)));
            return 1;
        }
    }

    const QString scalable = "icons/hicolor/scalable/apps";
    QSvgGenerator svg;
    svg.setFileName(folder.filePath(scalable + "/velmorandis.svg"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle("Velmorandis");
    if (!folder.mkpath(scalable)) return 1;
    {
        QPainter painter(&svg);
        artwork::PaintIcon(painter, 256);
    }
    std::printf("artwork: icon written to %s\n", qPrintable(folder.filePath("icons/hicolor")));
    return 0;
}

// The player face as the window lays it out, with sample titles in the window's colours.
QImage PlayerSketch(const std::map<QString, QImage>& pictures) {
    QImage face(420, 160, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawImage(0, 0, pictures.at("background.png"));
    const struct {
        const char* name;
        int x, y;
    } places[] = {{"minimise.png", 330, 40},     {"close.png", 365, 40},
                  {"previous.png", 247, 110},    {"play.png", 289, 111},
                  {"next.png", 323, 110},        {"search.png", 364, 112},
                  {"volume_track.png", 157, 90}, {"volume_knob.png", 283, 92},
                  {"speaker.png", 140, 97},      {"progress_track.png", 157, 81},
                  {"default_cover.png", 45, 40}, {"badge_ongoing.png", 100, 23}};
    for (const auto& place : places) {
        painter.drawImage(place.x, place.y, pictures.at(place.name));
    }
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(98, 98, 98));
    painter.drawText(QRectF(157, 40, 160, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf16(u"三体 - 刘慈欣"));
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(53, 53, 53));
    painter.drawText(QRectF(157, 60, 225, 25), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf16(u"第一章 科学边界"));
    QFont tahoma("DejaVu Sans");
    tahoma.setPixelSize(11);
    painter.setFont(tahoma);
    painter.drawText(QRectF(157, 115, 100, 13), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromLatin1("00:00 / 00:00"));
    return face;
}

int WritePreview(const QString& path) {
    std::map<QString, QImage> pictures;
    for (artwork::Picture& picture : artwork::DrawAll()) {
        pictures[picture.fileName] = picture.image;
    }
    const QImage face = PlayerSketch(pictures);
    QImage sheet(460, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    painter.fillRect(0, 0, 460, 200, QColor(0xF2, 0xF4, 0xF7));
    painter.fillRect(0, 200, 460, 200, QColor(0x1E, 0x22, 0x28));
    // The window is shown at alpha 230.
    painter.setOpacity(230.0 / 255.0);
    painter.drawImage(20, 20, face);
    painter.drawImage(20, 220, face);
    painter.setOpacity(1);
    int x = 20;
    for (const char* name : {"badge_finished.png", "pause.png", "check_mark.png", "state_play.png",
                             "state_pause.png", "state_stop.png"}) {
        painter.drawImage(x, 186 - pictures.at(name).height(), pictures.at(name));
        x += pictures.at(name).width() + 8;
    }
    painter.end();
    return sheet.scaled(sheet.size() * 2).save(path, "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "--preview") {
        return WritePreview(QString::fromLocal8Bit(argv[2]));
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: artwork <resources folder> | artwork --preview <file.png>\n");
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    if (const int failed = WriteAll(resources)) return failed;
    return WriteIcons(resources);
}
