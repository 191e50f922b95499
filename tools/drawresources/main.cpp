// Draws every picture of the user interface in the product's look (black, white, accent #ffa814).
// Usage: drawresources <images folder> <style-sheet icon folder> <message-box icon folder> [<frames folder>]
// With a frames folder the animation's frames are written there too, as drawn, each a PNG file, with their
// times in frames.txt: a test compares them with what a GIF reader makes of the committed animation.
// The output is committed; run tools/draw-resources after changing a picture here.
#include "GifWriter.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// The accent fills the product mark, the message-box and link-icon discs, the status dot for the
// connected state and every style-sheet indicator.
const QColor kAccent("#ffa814");
const QColor kBlack(Qt::black);
const QColor kWhite(Qt::white);
// Colour of the "-blue" tray-icon variants; it holds the same value as kAccent.
const QColor kHighlight("#ffa814");

// The output folders are set in main from its arguments before anything is drawn, and the helpers
// below read them. An empty g_frames means no frame dump.
QString g_images;
QString g_rc;
QString g_frames;

// Premultiplied ARGB lets antialiased edges blend into the fill. With the default transparent
// fill, every pixel left unpainted keeps alpha zero in the PNG.
QImage canvas(int w, int h, const QColor& fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Any failed write stops the run at once with exit status 1; pictures written before it stay on
// disk.
void save(const QImage& img, const QString& path)
{
    if (!img.save(path)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        exit(1);
    }
}

// Every still picture goes through here. The canvas is filled, the callback paints with
// antialiasing into a rectangle covering the whole canvas, the painter is ended and the image is
// saved as folder/name.
void draw(const QString& folder, const QString& name, int w, int h, const std::function<void(QPainter&, QRectF)>& paint,
          const QColor& fill = Qt::transparent)
{
    QImage img = canvas(w, h, fill);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(0, 0, w, h));
    // Painting must end before the save reads the pixels.
    p.end();
    save(img, folder + "/" + name);
}

QFont font(qreal pixelSize, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("Open Sans"));
    // Rounds to whole pixels with a floor of 1, so a fractional request such as 70 × 0.62 = 43.4
    // becomes 43.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}

// The product mark: an orange rounded square holding a small QR-like finder pattern and a key cap.
void productMark(QPainter& p, QRectF r)
{
    // Everything is laid out on the shorter side, so the mark stays square and centred in any
    // rectangle. The grid unit u is a twelfth of it, e.g. 16 px gives u ≈ 1.33 and 128 px gives u
    // ≈ 10.67.
    const qreal s = qMin(r.width(), r.height());
    QRectF sq(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // A 3 % inset on each side keeps the antialiased rounded corners inside the canvas.
    p.drawRoundedRect(sq.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03), s * 0.18, s * 0.18);
    // finder pattern, top left
    const qreal u = s / 12;
    // The 4u square is painted black, then accent inset by 0.7u, then black inset by 1.4u, giving
    // nested rings. At 128 px that is a 42.7 px outer square with a 12.8 px core.
    QRectF f(sq.left() + 2 * u, sq.top() + 2 * u, 4 * u, 4 * u);
    p.setBrush(kBlack);
    p.drawRect(f);
    p.setBrush(kAccent);
    p.drawRect(f.adjusted(u * 0.7, u * 0.7, -u * 0.7, -u * 0.7));
    p.setBrush(kBlack);
    p.drawRect(f.adjusted(u * 1.4, u * 1.4, -u * 1.4, -u * 1.4));
    // a few modules
    const int mods[][2] = {{7, 2}, {9, 3}, {8, 5}, {2, 7}, {4, 8}, {3, 9}};
    // These modules rely on the black brush left by the finder's core; each is one u × u cell at
    // the listed column and row.
    for (const auto& m : mods)
        p.drawRect(QRectF(sq.left() + m[0] * u, sq.top() + m[1] * u, u, u));
    // key cap, bottom right: the typing half of the product
    QRectF key(sq.left() + 6.2 * u, sq.top() + 6.2 * u, 4 * u, 4 * u);
    p.setBrush(kWhite);
    // Pen widths have a 1 px floor: at 16 px, u × 0.35 would be only 0.47 px.
    p.setPen(QPen(kBlack, qMax(1.0, u * 0.35)));
    p.drawRoundedRect(key, u * 0.6, u * 0.6);
    p.setPen(QPen(kBlack, qMax(1.0, u * 0.45), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(key.left() + u, key.bottom() - u), QPointF(key.right() - u, key.bottom() - u));
}

// The text height is 62 % of the rectangle's height, left aligned and vertically centred; a 70 px
// rectangle gives 43 px type.
void wordMark(QPainter& p, QRectF r, const QString& text, const QColor& color, int weight = QFont::Bold)
{
    p.setPen(color);
    p.setFont(font(r.height() * 0.62, weight));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void circleGlyph(QPainter& p, QRectF r, const QColor& c)
{
    // A disc inset by 2 px with a darker rim, plus a translucent white ellipse near the top left
    // as a highlight.
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QRectF(r.left() + 4.5, r.top() + 4, r.width() * 0.3, r.height() * 0.25));
}

void messageIcon(QPainter& p, QRectF r, const QColor& c, const QString& sign, bool triangle)
{
    // The shape sits 5 px inside the canvas: a triangle when triangle is set, otherwise a circle.
    QRectF b = r.adjusted(5, 5, -5, -5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    if (triangle) {
        QPainterPath path;
        path.moveTo(b.center().x(), b.top());
        path.lineTo(b.right(), b.bottom());
        path.lineTo(b.left(), b.bottom());
        path.closeSubpath();
        p.drawPath(path);
        // The triangle is narrow at the top, so the sign's box loses its upper quarter. On the 70
        // px canvas, b goes from 60 to 45 px high, and the font becomes 28 px instead of 37.
        b.adjust(0, b.height() * 0.25, 0, 0);
    } else {
        p.drawEllipse(b);
    }
    // The sign is black on the triangle and white on the circle.
    p.setPen(triangle ? kBlack : kWhite);
    p.setFont(font(b.height() * 0.62, QFont::Bold));
    p.drawText(b, Qt::AlignCenter, sign);
}

// Line icons for the tray rows: drawn with a 2 px pen on a 27 x 27 canvas.
void trayIcon(const QString& name, const QColor& c, const std::function<void(QPainter&)>& glyph)
{
    // draw runs the callback before it returns, so the captured references to c and glyph are
    // still alive when it is called.
    draw(g_images, name, 27, 27, [&](QPainter& p, QRectF) {
        // The pen and empty brush are set here, so every glyph is stroke only. Coordinates are
        // centred on 13.5, the middle of the 27 px canvas.
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        glyph(p);
    });
}

void trayIcons()
{
    // Each entry pairs a base file name with its glyph; trayIcon supplies the pen and the canvas.
    const QList<QPair<QString, std::function<void(QPainter&)>>> icons = {
        {"tray-close",
         [](QPainter& p) {
             p.drawEllipse(QRectF(4, 4, 19, 19));
             p.drawLine(QPointF(10, 10), QPointF(17, 17));
             p.drawLine(QPointF(17, 10), QPointF(10, 17));
         }},
        {"tray-file",
         [](QPainter& p) {
             // A page outline whose top right corner is cut from (16,3) to (21,8); the two lines
             // after the path draw the fold.
             QPainterPath d;
             d.moveTo(7, 3);
             d.lineTo(16, 3);
             d.lineTo(21, 8);
             d.lineTo(21, 24);
             d.lineTo(7, 24);
             d.closeSubpath();
             p.drawPath(d);
             p.drawLine(QPointF(16, 3), QPointF(16, 8));
             p.drawLine(QPointF(16, 8), QPointF(21, 8));
             p.drawLine(QPointF(10, 14), QPointF(18, 14));
             p.drawLine(QPointF(10, 18), QPointF(18, 18));
         }},
        {"tray-financial",
         [](QPainter& p) {
             QPainterPath roof;
             roof.moveTo(3, 10);
             roof.lineTo(13.5, 3);
             roof.lineTo(24, 10);
             roof.closeSubpath();
             p.drawPath(roof);
             for (qreal x : {7.0, 13.5, 20.0})
                 p.drawLine(QPointF(x, 12), QPointF(x, 20));
             p.drawLine(QPointF(3, 23), QPointF(24, 23));
         }},
        {"tray-info",
         [](QPainter& p) {
             p.drawEllipse(QRectF(4, 4, 19, 19));
             p.drawLine(QPointF(13.5, 12), QPointF(13.5, 18));
             // With the 2 px round-cap pen, a single point shows as a dot.
             p.drawPoint(QPointF(13.5, 8.5));
         }},
        {"tray-popdown",
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(13.5, 17), QPointF(20, 10)}));
         }},
        {"tray-popup",
         [](QPainter& p) {
             p.drawPolyline(QPolygonF({QPointF(7, 17), QPointF(13.5, 10), QPointF(20, 17)}));
         }},
        {"tray-settings",
         [](QPainter& p) {
             p.drawEllipse(QRectF(10, 10, 7, 7));
             for (int i = 0; i < 8; ++i) {
                 // Eight teeth at 45° steps, each running from radius 6 to 9.5 around the centre.
                 // For example, i = 0 runs from (19.5,13.5) to (23,13.5).
                 const qreal a = i * M_PI / 4;
                 p.drawLine(QPointF(13.5 + 6 * qCos(a), 13.5 + 6 * qSin(a)),
                            QPointF(13.5 + 9.5 * qCos(a), 13.5 + 9.5 * qSin(a)));
             }
             p.drawEllipse(QRectF(6.5, 6.5, 14, 14));
         }},
        {"tray-support",
         [](QPainter& p) {
             p.drawEllipse(QRectF(4, 4, 19, 19));
             p.drawEllipse(QRectF(9.5, 9.5, 8, 8));
             for (int i = 0; i < 4; ++i) {
                 // Four spokes on the diagonals join the inner circle (radius 4) to the outer one
                 // (radius 9.5).
                 const qreal a = M_PI / 4 + i * M_PI / 2;
                 p.drawLine(QPointF(13.5 + 4 * qCos(a), 13.5 + 4 * qSin(a)),
                            QPointF(13.5 + 9.5 * qCos(a), 13.5 + 9.5 * qSin(a)));
             }
         }},
        {"tray-test",
         [](QPainter& p) {
             p.drawRoundedRect(QRectF(4, 4, 19, 19), 3, 3);
             p.drawPolyline(QPolygonF({QPointF(8, 14), QPointF(12, 18), QPointF(19, 9)}));
         }},
    };
    // Each glyph is written twice, once plain white and once with the "-blue" suffix, giving two
    // files per entry.
    for (const auto& icon : icons) {
        trayIcon(icon.first + ".png", kWhite, icon.second);
        trayIcon(icon.first + "-blue.png", kHighlight, icon.second);
    }
}

// A small picture of the payment part of a QR-bill, for the test page.
void qrBill(QPainter& p, QRectF r)
{
    // The dashed cut sits at 30 % of the width, with the receipt to its left and the payment part
    // to its right.
    p.fillRect(r, kWhite);
    p.setPen(QPen(QColor("#999999"), 1, Qt::DashLine));
    p.drawLine(QPointF(r.width() * 0.3, 0), QPointF(r.width() * 0.3, r.height()));
    p.setPen(kBlack);
    // The receipt's title is as wide as its part allows: the bold 9-pixel face would run past the cut.
    const QString receipt = QStringLiteral("Empfangsschein");
    // On the 259 px canvas the receipt column leaves 77.7 − 10 = 67.7 px for the title.
    const qreal receiptWidth = r.width() * 0.3 - 10;
    qreal size = 9;
    // The font shrinks in half-pixel steps until the title fits or 5 is reached. Because font()
    // rounds, 8.5 still measures as 9, so the face actually changes only once per whole pixel.
    while (size > 5 && QFontMetricsF(font(size, QFont::Bold)).horizontalAdvance(receipt) > receiptWidth)
        size -= 0.5;
    p.setFont(font(size, QFont::Bold));
    p.drawText(QRectF(6, 4, receiptWidth, 14), Qt::AlignLeft | Qt::AlignVCenter, receipt);
    p.setFont(font(9, QFont::Bold));
    p.drawText(QRectF(r.width() * 0.3 + 6, 4, 100, 14), "Zahlteil");
    // QR code with its Swiss cross
    QRectF qr(r.width() * 0.3 + 8, 24, 64, 64);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlack);
    // A fixed seed makes the xorshift sequence, and so the random modules, the same on every run,
    // keeping the committed image reproducible.
    quint32 seed = 0x2545F491u;
    // 25 modules across 64 px give m = 2.56 px.
    const qreal m = qr.width() / 25;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x) {
            // The generator advances for every cell, finder cells included, so which modules are
            // set depends only on the seed.
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // Leaves the three 7 × 7 corners (columns or rows 0–6 and 18–24) empty for the finder
            // patterns drawn next.
            const bool finder = (x < 7 && y < 7) || (x > 17 && y < 7) || (x < 7 && y > 17);
            if (!finder && (seed & 1))
                p.drawRect(QRectF(qr.left() + x * m, qr.top() + y * m, m, m));
        }
    // Offsets 0 and 18m put each finder exactly on a region left empty above, as 7m black, 5m
    // white and 3m black squares.
    for (QPointF o : {qr.topLeft(), QPointF(qr.left() + 18 * m, qr.top()), QPointF(qr.left(), qr.top() + 18 * m)}) {
        p.setBrush(kBlack);
        p.drawRect(QRectF(o, QSizeF(7 * m, 7 * m)));
        p.setBrush(kWhite);
        p.drawRect(QRectF(o + QPointF(m, m), QSizeF(5 * m, 5 * m)));
        p.setBrush(kBlack);
        p.drawRect(QRectF(o + QPointF(2 * m, 2 * m), QSizeF(3 * m, 3 * m)));
    }
    // The cross box is 7m square at the code's centre. A white margin half a module wide goes
    // first, then the black box, then two 1.2m × 4.4m white bars forming the cross.
    QRectF cross(qr.center().x() - 3.5 * m, qr.center().y() - 3.5 * m, 7 * m, 7 * m);
    p.setBrush(kWhite);
    p.drawRect(cross.adjusted(-m * 0.5, -m * 0.5, m * 0.5, m * 0.5));
    p.setBrush(kBlack);
    p.drawRect(cross);
    p.setBrush(kWhite);
    p.drawRect(QRectF(cross.center().x() - 0.6 * m, cross.top() + 1.3 * m, 1.2 * m, 4.4 * m));
    p.drawRect(QRectF(cross.left() + 1.3 * m, cross.center().y() - 0.6 * m, 4.4 * m, 1.2 * m));
    // text lines
    p.setBrush(QColor("#bbbbbb"));
    for (int i = 0; i < 7; ++i) {
        p.drawRect(QRectF(6, 26 + i * 14, r.width() * 0.3 - 14, 4));
        p.drawRect(QRectF(r.width() * 0.3 + 82, 26 + i * 14, r.width() * 0.7 - 90 - (i % 3) * 12, 4));
    }
    p.setPen(QPen(QColor("#666666"), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px frame on pixel centres, so it is drawn crisp.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// The red arrow of the test page, pointing right, its tip at (tipX, centreY).
void redArrow(QPainter& p, qreal tipX, qreal centreY)
{
    // The arrow fills a 21 × 16 box that ends at tipX and is centred on centreY: a shaft from y+5
    // to y+11, and a head from x+11. RedArrow_32 passes (21, 8), so it fills its 21 × 16 canvas
    // exactly.
    const qreal x = tipX - 21, y = centreY - 8;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#e0282e"));
    p.drawPolygon(QPolygonF({QPointF(x, y + 5), QPointF(x + 11, y + 5), QPointF(x + 11, y), QPointF(x + 21, y + 8),
                             QPointF(x + 11, y + 16), QPointF(x + 11, y + 11), QPointF(x, y + 11)}));
}

// The mouse pointer, its tip at `tip`: white with a black outline.
void mousePointer(QPainter& p, QPointF tip)
{
    // The outline is given with the tip at the origin, then translated to tip.
    const QPolygonF shape({QPointF(0, 0), QPointF(0, 16), QPointF(4, 12.5), QPointF(7, 19), QPointF(9.5, 18),
                           QPointF(6.5, 11.5), QPointF(11.5, 11.5)});
    p.setPen(QPen(kBlack, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kWhite);
    p.drawPolygon(shape.translated(tip));
}

// One frame of the example on the first-steps page: a data field of some payment software with the red
// arrow beside it; the mouse pointer at x `pointerX` (none when negative); once clicked, the field has
// the focus and shows the text cursor, on or off.
QImage cursorPlacementFrame(qreal pointerX, bool clicked, bool cursorOn)
{
    // Every frame gets its own canvas of the same 475 × 45 size, as the GIF writer requires.
    QImage img = canvas(475, 45, QColor("#f0f0f0"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The window of that software, drawn plainly so that it reads as a picture, not as a control.
    p.setPen(QPen(QColor("#c4c4c4"), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 474, 44));
    p.setPen(kBlack);
    p.setFont(font(14));
    p.drawText(QRectF(10, 0, 100, 45), Qt::AlignVCenter, "IBAN / Konto");
    redArrow(p, 140, 22.5);
    // Half-pixel coordinates keep the 1 px border of the unfocused field crisp.
    const QRectF field(148.5, 8.5, 318, 28);
    p.setBrush(kWhite);
    if (clicked) {
        // Another program's focus: blue, so that it is not taken for this dialog's own orange mark.
        p.setPen(QPen(QColor("#2a6fd6"), 2));
        // Moving the rectangle to x = 149 centres the 2 px pen there, so it covers whole pixels
        // from 148 to 150.
        p.drawRect(field.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        p.setPen(QPen(QColor("#8c8c8c"), 1));
        p.drawRect(field);
    }
    if (clicked && cursorOn) {
        // Antialiasing is off only for the cursor bar, so the 2 × 18 bar is hard edged; it is
        // turned back on for the pointer.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(154, 14, 2, 18), kBlack);
        p.setRenderHint(QPainter::Antialiasing);
    }
    // The pointer is painted last, so it lies over the field and the arrow.
    if (pointerX >= 0)
        mousePointer(p, QPointF(pointerX, 24));
    p.end();
    return img;
}

// The pointer moves into the field beside the arrow and clicks; the text cursor then blinks there.
void cursorPlacement(const QString& path)
{
    QList<GifFrame> frames;
    // The pointer moves 430 → 340 → 250 → 165, then three blink pairs follow. That makes 10 frames
    // of 800 + 150 + 150 + 400 + 6 × 500 = 4500 ms, all already whole hundredths.
    frames.append({cursorPlacementFrame(430, false, false), 800});
    frames.append({cursorPlacementFrame(340, false, false), 150});
    frames.append({cursorPlacementFrame(250, false, false), 150});
    frames.append({cursorPlacementFrame(165, false, false), 400});
    for (int blink = 0; blink < 3; ++blink) {
        frames.append({cursorPlacementFrame(165, true, true), 500});
        frames.append({cursorPlacementFrame(165, true, false), 500});
    }
    QFile file(path);
    // Failing to open the file and failing to write it both stop the run with status 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeGif(frames)) < 0) {
        fprintf(stderr, "cannot write %s\n", qPrintable(path));
        exit(1);
    }
    if (g_frames.isEmpty())
        return;
    QFile times(g_frames + "/frames.txt");
    if (!times.open(QIODevice::WriteOnly)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(times.fileName()));
        exit(1);
    }
    for (int i = 0; i < frames.size(); ++i) {
        // Files are named frame-00.png to frame-09.png, zero padded to two digits. frames.txt gets
        // one delay per line in the same order.
        save(frames[i].image, QString("%1/frame-%2.png").arg(g_frames).arg(i, 2, 10, QChar('0')));
        times.write(QByteArray::number(frames[i].delayMs) + "\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QGuiApplication is built, so the tool runs without
    // a display. The application object is still needed for fonts and text drawing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A wrong argument count returns 2, while write failures exit with 1.
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: drawresources <images folder> <style-sheet icon folder> <message-box icon folder> "
                        "[<frames folder>]\n");
        return 2;
    }
    g_images = QString::fromLocal8Bit(argv[1]);
    g_rc = QString::fromLocal8Bit(argv[2]);
    // The message box belongs to the shared services, which keep their icons themselves.
    const QString boxIcons = QString::fromLocal8Bit(argv[3]);
    // mkpath also creates parent folders. A folder that cannot be made surfaces later as a write
    // failure in save.
    QDir().mkpath(g_images);
    QDir().mkpath(g_rc);
    QDir().mkpath(boxIcons);
    if (argc == 5) {
        g_frames = QString::fromLocal8Bit(argv[4]);
        QDir().mkpath(g_frames);
    }

    // The same mark is drawn at four icon sizes, and again as the 128 px logo.
    for (int size : {16, 32, 48, 128})
        draw(g_images, QString("Dorvex_%1.png").arg(size), size, size, productMark);
    draw(g_images, "product_logo_128.png", 128, 128, productMark);

    draw(
        g_images, "splash-screen.png", 666, 236,
        [](QPainter& p, QRectF r) {
            p.fillRect(r, kWhite);
            // A black band fills from y = 180 to the bottom (56 px), with a 4 px accent stripe
            // from 176 to 180 above it.
            p.fillRect(QRectF(0, 180, r.width(), r.height() - 180), kBlack);
            p.fillRect(QRectF(0, 176, r.width(), 4), kAccent);
            productMark(p, QRectF(40, 30, 120, 120));
            wordMark(p, QRectF(190, 40, 440, 70), "Dorvex", kBlack);
            p.setPen(QColor("#444444"));
            p.setFont(font(20));
            p.drawText(QRectF(192, 108, 440, 40), Qt::AlignLeft | Qt::AlignVCenter, "QR-bill  \u2192  keystrokes");
        },
        kWhite);

    draw(g_images, "logo_vortline.png", 185, 69, [](QPainter& p, QRectF) {
        productMark(p, QRectF(4, 7, 55, 55));
        wordMark(p, QRectF(66, 10, 118, 49), "Dorvex", kBlack);
    });
    draw(g_images, "logo-tramundo.png", 217, 57, [](QPainter& p, QRectF) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(4, 10, 37, 37));
        p.setBrush(kBlack);
        p.drawRect(QRectF(14, 20, 17, 5));
        p.drawRect(QRectF(20, 20, 5, 18));
        wordMark(p, QRectF(50, 8, 165, 41), "TRAMUNDO", kWhite);
    });

    // The three status dots share circleGlyph and differ only in colour: red, green and the
    // accent.
    draw(g_images, "Disconnected_16.png", 16, 16, [](QPainter& p, QRectF r) { circleGlyph(p, r, QColor("#e0282e")); });
    draw(g_images, "Orvilink.png", 16, 16, [](QPainter& p, QRectF r) { circleGlyph(p, r, QColor("#2fb344")); });
    draw(g_images, "Connected_16.png", 16, 16, [](QPainter& p, QRectF r) { circleGlyph(p, r, kAccent); });

    // All four message-box icons are drawn on 70 × 70 canvases into the folder from the third
    // argument.
    draw(boxIcons, "info64.png", 70, 70, [](QPainter& p, QRectF r) { messageIcon(p, r, kAccent, "i", false); });
    draw(boxIcons, "question64.png", 70, 70, [](QPainter& p, QRectF r) { messageIcon(p, r, kAccent, "?", false); });
    draw(boxIcons, "warning64.png", 70, 70, [](QPainter& p, QRectF r) { messageIcon(p, r, kAccent, "!", true); });
    draw(boxIcons, "error64.png", 70, 70,
         [](QPainter& p, QRectF r) { messageIcon(p, r, QColor("#e0282e"), "\u00d7", false); });

    // Link icons of the about box: web page, form, telephone.
    auto linkIcon = [](const QString& name, const std::function<void(QPainter&)>& glyph) {
        // Each link icon is an accent disc 1 px inside its 60 px canvas, with the glyph stroked on
        // top in a 3 px white round pen.
        draw(g_images, name, 60, 60, [&](QPainter& p, QRectF r) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
            p.setPen(QPen(kWhite, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            glyph(p);
        });
    };
    linkIcon("icon_info_website.png", [](QPainter& p) {
        p.drawEllipse(QRectF(16, 16, 28, 28));
        p.drawEllipse(QRectF(24, 16, 12, 28));
        p.drawLine(QPointF(16, 30), QPointF(44, 30));
    });
    linkIcon("icon_info_formular.png", [](QPainter& p) {
        p.drawRect(QRectF(19, 14, 22, 32));
        for (int y : {22, 29, 36})
            p.drawLine(QPointF(24, y), QPointF(36, y));
    });
    linkIcon("icon_info_callsenter.png", [](QPainter& p) {
        // drawArc measures angles in sixteenths of a degree, so 0 to 180 × 16 draws the upper half
        // circle.
        p.drawArc(QRectF(17, 16, 26, 26), 0, 180 * 16);
        p.drawRoundedRect(QRectF(14, 29, 8, 12), 2, 2);
        p.drawRoundedRect(QRectF(38, 29, 8, 12), 2, 2);
        p.drawLine(QPointF(42, 41), QPointF(34, 46));
    });

    draw(g_images, "qr-rechnung.png", 259, 151, qrBill, kWhite);
    draw(g_images, "RedArrow_32.png", 21, 16, [](QPainter& p, QRectF) { redArrow(p, 21, 8); });
    // The animation goes next to the images and, when a fourth argument was given, is also dumped
    // frame by frame.
    cursorPlacement(g_images + "/cursorplatzierung.gif");

    draw(
        g_images, "tray-menu-header.png", 280, 122,
        [](QPainter& p, QRectF r) {
            p.fillRect(r, kBlack);
            productMark(p, QRectF(20, 26, 70, 70));
            wordMark(p, QRectF(104, 36, 170, 50), "Dorvex", kWhite);
            // A 3 px accent strip along the bottom edge.
            p.fillRect(QRectF(0, r.height() - 3, r.width(), 3), kAccent);
        },
        kBlack);
    trayIcons();

    // Style-sheet indicators and arrows.
    auto checkbox = [](const QString& name, bool checked, const QColor& c) {
        // Each box is 18 px with a 1.5 px border inset by 1 px; checked boxes add a 2.5 px tick in
        // the same colour.
        draw(g_rc, name, 18, 18, [&](QPainter& p, QRectF r) {
            p.setPen(QPen(c, 1.5));
            p.setBrush(kWhite);
            p.drawRect(r.adjusted(1, 1, -1, -1));
            if (checked) {
                p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(7.5, 12.5), QPointF(13.5, 5)}));
            }
        });
    };
    checkbox("checkbox_unchecked.png", false, kAccent);
    checkbox("checkbox_checked.png", true, kAccent);
    // The disabled variants use grey instead of the accent.
    checkbox("checkbox_checked_disabled.png", true, QColor("#76797C"));
    checkbox("checkbox_unchecked_disabled.png", false, QColor("#76797C"));
    auto arrow = [](const QString& name, bool down) {
        // Both arrows are 10 px wide and 6 px tall within the 14 px canvas, pointing down or up.
        draw(g_rc, name, 14, 14, [&](QPainter& p, QRectF) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            if (down)
                p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(12, 4), QPointF(7, 10)}));
            else
                p.drawPolygon(QPolygonF({QPointF(2, 10), QPointF(12, 10), QPointF(7, 4)}));
        });
    };
    arrow("arrow-down.png", true);
    arrow("arrow-up.png", false);
    return 0;
}
