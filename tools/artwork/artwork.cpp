#include "artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace artwork {
namespace {

// One palette for every picture: a warm light panel that stays readable on dark and
// light desktops (the window is drawn at alpha 230), slate ink for the glyphs and one
// warm accent for what plays.
const QColor kPanelTop(0xFB, 0xFA, 0xF7);
const QColor kPanelBottom(0xEC, 0xE8, 0xE2);
const QColor kPanelBorder(0x5A, 0x50, 0x46, 70);
const QColor kInk(0x45, 0x49, 0x4F);
const QColor kAccent(0xE0, 0x70, 0x38);
const QColor kAccentDark(0xB8, 0x55, 0x24);
const QColor kFinished(0x3F, 0x8F, 0x62);
const QColor kFinishedDark(0x2C, 0x6C, 0x48);
const QColor kGroove(0xD2, 0xCC, 0xC3);
const QColor kGrooveShade(0xB9, 0xB2, 0xA7);
const QColor kStateGrey(0x9A, 0x9A, 0x9A);
const QColor kCoverTop(0x4C, 0x58, 0x63);
const QColor kCoverBottom(0x2B, 0x32, 0x39);

// The face the program itself uses for Chinese text.
const char* const kChineseFace = "WenQuanYi Micro Hei";

QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

QColor WithAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

QPen RoundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The whole window face. Everything outside the four 35 x 35 corners depends on one
// axis only (the top and bottom edges vary with y, the left and right edges with x,
// the centre with y), so the picture nine-slices with corners of 35 at any size.
QImage Background() {
    constexpr int kWidth = 420, kHeight = 160;
    constexpr qreal kInset = 10, kTop = 11, kRadius = 14;
    QImage image = Canvas(kWidth, kHeight);
    QPainter painter(&image);
    Smooth(painter);
    const QRectF panel(kInset, kTop, kWidth - 2 * kInset, kHeight - kTop - kInset - 1);

    // A soft shadow, a little heavier below, built from stacked translucent layers.
    painter.setPen(Qt::NoPen);
    for (int spread = 8; spread >= 1; --spread) {
        painter.setBrush(QColor(0, 0, 0, 7));
        painter.drawRoundedRect(panel.adjusted(-spread, -spread + 2, spread, spread + 1),
                                kRadius + spread, kRadius + spread);
    }

    QLinearGradient fill(0, panel.top(), 0, panel.bottom());
    fill.setColorAt(0, kPanelTop);
    fill.setColorAt(1, kPanelBottom);
    painter.setBrush(fill);
    painter.drawRoundedRect(panel, kRadius, kRadius);

    // A light bevel just inside the border, then the border on whole pixels.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1));
    painter.drawRoundedRect(panel.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5, kRadius - 1.5);
    painter.setPen(QPen(kPanelBorder, 1));
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    return image;
}

// Minimise and close share a faint round plate so that they read as buttons.
QImage WindowButton(bool close) {
    QImage image = Canvas(18, 18);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WithAlpha(kInk, 26));
    painter.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    if (close) {
        painter.setPen(RoundPen(kInk, 1.8));
        painter.drawLine(QPointF(6, 6), QPointF(12, 12));
        painter.drawLine(QPointF(12, 6), QPointF(6, 12));
    } else {
        painter.fillRect(QRectF(5, 8, 8, 2), kInk);
    }
    return image;
}

// Skip-to-start: a bar and two triangles pointing left; "next" is its mirror image.
QImage Previous() {
    QImage image = Canvas(25, 19);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(RoundPen(kInk, 1.2));
    painter.setBrush(kInk);
    painter.drawRoundedRect(QRectF(2.5, 3.5, 2, 12), 0.8, 0.8);
    for (qreal tip : {6.0, 13.5}) {
        const QPointF triangle[] = {{tip, 9.5}, {tip + 8, 3.5}, {tip + 8, 15.5}};
        painter.drawPolygon(triangle, 3);
    }
    return image;
}

QImage Next() {
    return Previous().mirrored(true, false);
}

QImage Play() {
    QImage image = Canvas(15, 17);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(RoundPen(kAccent, 1.6));
    painter.setBrush(kAccent);
    const QPointF triangle[] = {{2.5, 1.8}, {13.2, 8.5}, {2.5, 15.2}};
    painter.drawPolygon(triangle, 3);
    return image;
}

QImage Pause() {
    QImage image = Canvas(19, 19);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(QRectF(4, 2, 4, 15), 1.2, 1.2);
    painter.drawRoundedRect(QRectF(11, 2, 4, 15), 1.2, 1.2);
    return image;
}

QImage Search() {
    QImage image = Canvas(16, 16);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(RoundPen(kInk, 1.8));
    painter.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
    painter.setPen(RoundPen(kInk, 2.4));
    painter.drawLine(QPointF(10.2, 10.2), QPointF(14, 14));
    return image;
}

// The knob's centre travels from x 8 to 219 of the track and sits 2 pixels lower than
// the track's middle (the knob is placed at y 92, the track at y 90), so the groove is
// centred on row 14.
QImage VolumeTrack() {
    QImage image = Canvas(225, 24);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGroove);
    painter.drawRoundedRect(QRectF(4, 13, 219, 2), 1, 1);
    painter.setBrush(kGrooveShade);
    painter.drawRoundedRect(QRectF(4, 13, 219, 1), 0.5, 0.5);
    // Quiet and loud ends.
    painter.setBrush(kGrooveShade);
    painter.drawEllipse(QPointF(8, 14), 1.5, 1.5);
    painter.drawEllipse(QPointF(219, 14), 2.5, 2.5);
    return image;
}

// The chapter's progress: a 3-pixel line (rows 5 to 7) in a picture 11 pixels high, so
// that the line is easy to hit; the faint track and, clipped to the elapsed part, the
// accent fill over it.
QImage ProgressLine(bool fill) {
    QImage image = Canvas(225, 11);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill ? kAccent : WithAlpha(kGrooveShade, 150));
    painter.drawRoundedRect(QRectF(0.5, 5, 224, 3), 1.5, 1.5);
    return image;
}

// A small speaker at the quiet end of the volume track: the track is the volume.
QImage Speaker() {
    QImage image = Canvas(14, 14);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    QPainterPath body;
    body.moveTo(1.5, 5);
    body.lineTo(4, 5);
    body.lineTo(7.5, 2);
    body.lineTo(7.5, 12);
    body.lineTo(4, 9);
    body.lineTo(1.5, 9);
    body.closeSubpath();
    painter.drawPath(body);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(RoundPen(kInk, 1.2));
    painter.drawArc(QRectF(6.5, 4.5, 5, 5), -50 * 16, 100 * 16);
    painter.drawArc(QRectF(5.5, 2, 8, 10), -50 * 16, 100 * 16);
    return image;
}

QImage VolumeKnob() {
    QImage image = Canvas(16, 24);
    QPainter painter(&image);
    Smooth(painter);
    const QPointF centre(8, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    painter.drawEllipse(centre + QPointF(0, 1.2), 7, 7);
    QLinearGradient face(0, 5, 0, 19);
    face.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    face.setColorAt(1, QColor(0xEE, 0xEA, 0xE4));
    painter.setBrush(face);
    painter.setPen(QPen(QColor(0xA8, 0xA0, 0x95), 1));
    painter.drawEllipse(centre, 6.5, 6.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawEllipse(centre, 2.5, 2.5);
    return image;
}

QFont ChineseFont(int pixelSize, bool bold = false) {
    QFont font(QString::fromLatin1(kChineseFace));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Shown until a book's own cover is cached: a plain book face with headphones.
QImage DefaultCover() {
    QImage image = Canvas(72, 96);
    QPainter painter(&image);
    Smooth(painter);
    QLinearGradient fill(0, 0, 0, 96);
    fill.setColorAt(0, kCoverTop);
    fill.setColorAt(1, kCoverBottom);
    painter.fillRect(image.rect(), fill);
    // The spine.
    painter.fillRect(QRectF(4, 0, 2, 96), QColor(0, 0, 0, 50));
    painter.fillRect(QRectF(6, 0, 1, 96), QColor(255, 255, 255, 30));

    const QColor light(0xF6, 0xC9, 0xA8);
    painter.setPen(RoundPen(light, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(22, 22, 30, 30), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawRoundedRect(QRectF(19, 36, 7, 13), 2.5, 2.5);
    painter.drawRoundedRect(QRectF(48, 36, 7, 13), 2.5, 2.5);

    painter.setPen(QColor(255, 255, 255, 215));
    painter.setFont(ChineseFont(11));
    painter.drawText(QRectF(7, 62, 62, 16), Qt::AlignCenter, QString::fromUtf16(u"有声书"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(WithAlpha(kAccent, 230));
    painter.drawRect(QRectF(30, 82, 14, 2));

    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0.5, 0.5, 71, 95));
    return image;
}

// A bookmark ribbon that hangs over the cover's top right corner.
QImage Badge(const QString& label, const QColor& colour, const QColor& edge) {
    QImage image = Canvas(30, 28);
    QPainter painter(&image);
    Smooth(painter);
    QPainterPath ribbon;
    ribbon.moveTo(2, 0);
    ribbon.lineTo(28, 0);
    ribbon.lineTo(28, 25);
    ribbon.lineTo(15, 20.5);
    ribbon.lineTo(2, 25);
    ribbon.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawPath(ribbon.translated(0.6, 1.4));
    painter.setBrush(colour);
    painter.drawPath(ribbon);
    painter.fillRect(QRectF(2, 0, 26, 1), edge);

    painter.setPen(Qt::white);
    painter.setFont(ChineseFont(11));
    painter.drawText(QRectF(2, 2, 26, 14), Qt::AlignCenter, label);
    return image;
}

// The search window's 14 x 14 pictures: grey round badges with a white sign.
QImage RoundState(void (*drawSign)(QPainter&)) {
    QImage image = Canvas(14, 14);
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kStateGrey);
    painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    painter.setBrush(Qt::white);
    drawSign(painter);
    return image;
}

void CheckSign(QPainter& painter) {
    painter.setPen(RoundPen(Qt::white, 1.7));
    painter.setBrush(Qt::NoBrush);
    const QPointF tick[] = {{3.8, 7.3}, {6.0, 9.5}, {10.2, 4.8}};
    painter.drawPolyline(tick, 3);
}

void PlaySign(QPainter& painter) {
    painter.setPen(RoundPen(Qt::white, 0.8));
    const QPointF triangle[] = {{5.2, 3.8}, {10.4, 7}, {5.2, 10.2}};
    painter.drawPolygon(triangle, 3);
}

void PauseSign(QPainter& painter) {
    painter.fillRect(QRectF(4, 4, 2, 6), Qt::white);
    painter.fillRect(QRectF(8, 4, 2, 6), Qt::white);
}

void StopSign(QPainter& painter) {
    painter.fillRect(QRectF(4, 4, 6, 6), Qt::white);
}

}  // namespace

// The application icon on a 256-unit square: the default cover's slate face and
// headphones, with the accent play disc between the ear cups. Strokes scale with the
// square, so the smallest sizes keep the same shapes, only thinner.
void PaintIcon(QPainter& painter, qreal side) {
    painter.save();
    painter.scale(side / 256, side / 256);
    Smooth(painter);
    const QRectF face(12, 12, 232, 232);
    QLinearGradient fill(0, face.top(), 0, face.bottom());
    fill.setColorAt(0, kCoverTop);
    fill.setColorAt(1, kCoverBottom);
    painter.setPen(QPen(QColor(0x1E, 0x23, 0x28), 4));
    painter.setBrush(fill);
    painter.drawRoundedRect(face.adjusted(2, 2, -2, -2), 50, 50);

    const QColor light(0xF6, 0xC9, 0xA8);
    painter.setPen(RoundPen(light, 20));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(58, 50, 140, 140), 0, 180 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(light);
    painter.drawRoundedRect(QRectF(42, 112, 36, 68), 14, 14);
    painter.drawRoundedRect(QRectF(178, 112, 36, 68), 14, 14);

    painter.setBrush(kAccent);
    painter.drawEllipse(QPointF(128, 158), 42, 42);
    painter.setPen(RoundPen(Qt::white, 8));
    painter.setBrush(Qt::white);
    const QPointF triangle[] = {{114, 136}, {150, 158}, {114, 180}};
    painter.drawPolygon(triangle, 3);
    painter.restore();
}

QImage DrawIcon(int side) {
    QImage image = Canvas(side, side);
    QPainter painter(&image);
    PaintIcon(painter, side);
    return image;
}

std::vector<Picture> DrawAll() {
    return {
        {"background.png", Background()},
        {"minimise.png", WindowButton(false)},
        {"close.png", WindowButton(true)},
        {"previous.png", Previous()},
        {"play.png", Play()},
        {"pause.png", Pause()},
        {"next.png", Next()},
        {"search.png", Search()},
        {"volume_track.png", VolumeTrack()},
        {"volume_knob.png", VolumeKnob()},
        {"speaker.png", Speaker()},
        {"progress_track.png", ProgressLine(false)},
        {"progress_fill.png", ProgressLine(true)},
        {"default_cover.png", DefaultCover()},
        {"badge_finished.png", Badge(QString::fromUtf16(u"完结"), kFinished, kFinishedDark)},
        {"badge_ongoing.png", Badge(QString::fromUtf16(u"连载"), kAccent, kAccentDark)},
        {"check_mark.png", RoundState(CheckSign)},
        {"state_play.png", RoundState(PlaySign)},
        {"state_pause.png", RoundState(PauseSign)},
        {"state_stop.png", RoundState(StopSign)},
    };
}

}  // namespace artwork
