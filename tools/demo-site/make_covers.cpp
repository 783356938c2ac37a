// Draws the demo catalogue's covers: demo-site-covers [data folder] writes
// covers/<id>.jpg for every book of catalogue.txt. The covers are committed; run this
// only when books are added or the design changes.

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "catalogue.h"
#include "demo_site.h"

namespace {

// Cover size in pixels, a 3:4 portrait; every box, circle and strip below is placed for this size,
// so changing it means moving them too.
constexpr int kWidth = 144, kHeight = 192;

// The face is chosen by family name, and its size is set in pixels rather than points so the text
// comes out the same height on the offscreen surface whatever its resolution.
QFont CoverFont(int pixelSize, bool bold) {
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Characters the face cannot draw (pictographs) are left off the cover.
QString Drawable(const QString& text, const QFont& font) {
    // inFontUcs4 asks whether this face itself has the character, so one that Qt would otherwise
    // borrow from a fallback face still counts as missing.
    const QFontMetrics metrics(font);
    QString kept;
    // toUcs4 joins each surrogate pair into one code point, so a character beyond U+FFFF is tested
    // and kept or dropped whole.
    for (char32_t c : text.toUcs4()) {
        if (metrics.inFontUcs4(c)) kept += QString::fromUcs4(&c, 1);
    }
    // simplified() trims the ends and collapses the runs of spaces that dropped characters leave
    // behind: "A ☺ B" loses its ☺ and becomes "A B".
    return kept.simplified();
}

// `position` is the book's index in the catalogue, so hues follow catalogue order: 0 gives 0, 1
// gives 137, 2 gives 274, 3 gives 411 % 360 = 51.
QImage DrawCover(const demo_site::Book& book, int position) {
    // Hues a golden angle apart from book to book, so neighbours never look alike.
    const int hue = (position * 137) % 360;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Diagonal gradient from the top-left to the bottom-right corner, ending 40 degrees further
    // round the hue circle, more saturated and darker.
    QLinearGradient fill(0, 0, kWidth, kHeight);
    fill.setColorAt(0, QColor::fromHsv(hue, 120, 190));
    fill.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 170, 90));
    painter.fillRect(image.rect(), fill);

    // Two outline-free translucent circles over the gradient, then a dark strip 8 pixels wide down
    // the left edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 28));
    painter.drawEllipse(QPointF(kWidth * 0.8, kHeight * 0.28), 58, 58);
    painter.setBrush(QColor(255, 255, 255, 18));
    painter.drawEllipse(QPointF(kWidth * 0.15, kHeight * 0.72), 40, 40);
    painter.fillRect(QRectF(0, 0, 8, kHeight), QColor(0, 0, 0, 45));

    const QFont titleFont = CoverFont(20, true);
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    // The title wraps inside a box 116 pixels wide (16 to 132) and 100 high, starting 24 pixels
    // from the top.
    painter.drawText(QRectF(16, 24, kWidth - 28, 100),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     Drawable(QString::fromStdString(book.title), titleFont));

    const QFont smallFont = CoverFont(11, false);
    painter.setFont(smallFont);
    painter.setPen(QColor(255, 255, 255, 220));
    // Author and narrator each get one 16-pixel line without wrapping, near the bottom of the
    // cover.
    painter.drawText(QRectF(16, kHeight - 46, kWidth - 28, 16), Qt::AlignLeft,
                     Drawable(QString::fromStdString(book.author), smallFont));
    painter.setPen(QColor(255, 255, 255, 170));
    painter.drawText(
        QRectF(16, kHeight - 28, kWidth - 28, 16), Qt::AlignLeft,
        Drawable(QString::fromUtf16(u"播音 ") + QString::fromStdString(book.narrator), smallFont));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets this run without a display, but a platform the user has already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString data = argc > 1
                             ? QString::fromLocal8Bit(argv[1])
                             : QString::fromStdString(demo_site::DemoSite::DefaultDataDirectory());
    QFile file(data + "/catalogue.txt");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "demo-site-covers: cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    std::string error;
    const auto catalogue = demo_site::ParseCatalogue(file.readAll().toStdString(), error);
    if (!catalogue) {
        std::fprintf(stderr, "demo-site-covers: catalogue.txt, %s\n", error.c_str());
        return 1;
    }
    // Creates covers/ when it is missing; the result is not checked, so a failure here shows up as
    // the first write error.
    QDir(data).mkpath("covers");
    for (size_t i = 0; i < catalogue->books.size(); ++i) {
        const demo_site::Book& book = catalogue->books[i];
        const QString path = data + "/covers/" + QString::fromStdString(book.id) + ".jpg";
        // JPEG quality 85. The first failed write stops the run, and covers already written stay
        // on disk.
        if (!DrawCover(book, int(i)).save(path, "JPG", 85)) {
            std::fprintf(stderr, "demo-site-covers: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("demo-site-covers: %zu covers written\n", catalogue->books.size());
    return 0;
}
