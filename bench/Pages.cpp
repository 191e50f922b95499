/*
 * Draws the bench's documents with QPainter in millimetre coordinates: an invoice body and the
 * receipt and payment part of a Swiss QR-bill, with its code encoded by libqrencode. These are
 * composed into grey A4 pages, a 105 mm slip or a multi-page PDF. MmPainter carries the scale from
 * millimetres to device units, so the same drawing routines serve raster images at any dpi and a
 * 600-dpi PDF writer. billPayload is the one payload encoded in every code, and the benches
 * compare decoder output with it.
 */
#include "Pages.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QStringList>
#include <qrencode.h>

namespace pages {

namespace {

// A painter that takes millimetres: `scale` device units per millimetre.
class MmPainter
{
public:
    // Holds a reference to the painter, so it must not outlive it; one instance serves a whole
    // image or PDF.
    MmPainter(QPainter& p, double scale) : d_p(p), d_scale(scale) {}

    // At 300 dpi the scale is 300/25.4, about 11.81, so 46 mm becomes about 543 device units.
    double px(double mm) const { return mm * d_scale; }

    void text(double x, double y, const QString& s, double heightMm, bool bold = false)
    {
        QFont font(QStringLiteral("Open Sans"));
        // The text height becomes a pixel size rounded to the nearest whole unit and at least 1:
        // 3.5 mm at 200 dpi gives 27.6, so 28.
        font.setPixelSize(qMax(1, int(px(heightMm) + 0.5)));
        font.setBold(bold);
        d_p.setFont(font);
        d_p.setPen(Qt::black);
        // y is the text baseline, as with QPainter::drawText at a point.
        d_p.drawText(QPointF(px(x), px(y)), s);
    }

    void lines(double x, double y, const QStringList& list, double heightMm, double stepMm)
    {
        for (int i = 0; i < list.size(); ++i)
            text(x, y + i * stepMm, list[i], heightMm);
    }

    void dashed(double x1, double y1, double x2, double y2)
    {
        QPen pen(Qt::black);
        // The line is 0.2 mm wide at every resolution, since the width goes through the same
        // scale.
        pen.setWidthF(px(0.2));
        pen.setStyle(Qt::DashLine);
        d_p.setPen(pen);
        d_p.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
    }

    void box(double x, double y, double w, double h, const QColor& colour)
    {
        d_p.fillRect(QRectF(px(x), px(y), px(w), px(h)), colour);
    }

    // The code as a QR-bill prints it: sizeMm square without quiet zone, the Swiss cross in the middle.
    void qrCode(const QByteArray& payload, double x, double y, double sizeMm)
    {
        // Byte-mode data with version 0, which lets libqrencode pick the smallest version that
        // fits at level M. On a null result nothing is drawn.
        QRcode* code = QRcode_encodeData(payload.size(), reinterpret_cast<const unsigned char*>(payload.constData()), 0,
                                         QR_ECLEVEL_M);
        if (!code)
            return;
        // One module's edge in mm: a 46 mm code that is 57 modules wide would have modules of
        // about 0.81 mm.
        const double module = sizeMm / code->width;
        const bool aa = d_p.testRenderHint(QPainter::Antialiasing);
        // The hint is saved and restored, so module edges are hard and the caller's hint is
        // unchanged afterwards.
        d_p.setRenderHint(QPainter::Antialiasing, false);
        // Runs of dark modules as one rectangle each: no seams between neighbours when a PDF is rendered.
        for (int r = 0; r < code->width; ++r) {
            for (int c = 0; c < code->width;) {
                // Bit 0 of each libqrencode byte marks a dark module; light modules are skipped
                // one at a time.
                if (!(code->data[r * code->width + c] & 1)) {
                    ++c;
                    continue;
                }
                int end = c;
                // Extends the run while modules stay dark, so five dark modules in a row become
                // one rectangle five modules wide.
                while (end < code->width && (code->data[r * code->width + end] & 1))
                    ++end;
                box(x + c * module, y + r * module, (end - c) * module, module, Qt::black);
                c = end;
            }
        }
        QRcode_free(code);
        const double cx = x + sizeMm / 2;
        const double cy = y + sizeMm / 2;
        // The cross is layered: a 7.8 mm white square clears the modules, a 7 mm black square sits
        // inside it, and two 1.2 by 4.6 mm white bars cross at the centre. The order of these
        // calls matters.
        box(cx - 3.9, cy - 3.9, 7.8, 7.8, Qt::white);
        box(cx - 3.5, cy - 3.5, 7, 7, Qt::black);
        box(cx - 0.6, cy - 2.3, 1.2, 4.6, Qt::white);
        box(cx - 2.3, cy - 0.6, 4.6, 1.2, Qt::white);
        d_p.setRenderHint(QPainter::Antialiasing, aa);
    }

private:
    QPainter& d_p;
    double d_scale;
};

const QStringList kCreditor = {QStringLiteral("CH44 3199 9123 0008 8901 2"), QStringLiteral("Muster G\u00e4rtnerei AG"),
                               QStringLiteral("Seestrasse 27"), QStringLiteral("8008 Z\u00fcrich")};
const QStringList kDebtor = {QStringLiteral("Fritz B\u00fchler-F\u00e4h"), QStringLiteral("Bahnhofstrasse 5"),
                             QStringLiteral("3000 Bern")};
const QString kReference = QStringLiteral("21 00000 00003 13947 14300 09017");

// Letterhead, addresses and invoice lines; `top` moves the addresses down when the code stands at the top.
void drawInvoice(MmPainter& m, int pageNumber, int pageCount, bool codeAtTop)
{
    m.text(20, 20, kCreditor[1], 5, true);
    m.lines(20, 27, {kCreditor[2], kCreditor[3], QStringLiteral("Tel. 044 000 00 00")}, 3.5, 5);
    // With the code at the top right (y 12 to 58 mm), the debtor block moves from 50 to 62 mm,
    // below the code.
    const double addressTop = codeAtTop ? 62 : 50;
    m.lines(118, addressTop, kDebtor, 4, 5.5);
    m.text(20, 95, QStringLiteral("Rechnung 2026-0417"), 6, true);
    m.text(150, 95, QStringLiteral("Seite %1 von %2").arg(pageNumber).arg(pageCount), 3.5);
    static const char* const items[] = {"Rasen m\u00e4hen und vertikutieren",
                                        "Hecke schneiden, 42 m",
                                        "Gr\u00fcngut abf\u00fchren",
                                        "Bodendecker pflanzen, 18 St\u00fcck",
                                        "Bew\u00e4sserung pr\u00fcfen",
                                        "Kompost liefern, 2 m\u00b3",
                                        "Baumschnitt Apfelbaum",
                                        "Wegplatten reinigen",
                                        "Laub r\u00e4umen, 3 Eins\u00e4tze",
                                        "Arbeitsstunden Gartenbau"};
    double y = 110;
    // Ten lines per page, 6.5 mm apart from y 110. The numbers continue across pages, so page 2
    // lists 11 to 20.
    for (int i = 0; i < 10; ++i, y += 6.5) {
        m.text(20, y, QString::number(i + 1 + (pageNumber - 1) * 10), 3.5);
        m.text(30, y, QString::fromUtf8(items[i]), 3.5);
        // The price is 120 + 37i, with cents of 5i mod 100 padded to two digits: i = 3 gives
        // "231.15".
        m.text(160, y, QStringLiteral("%1.%2").arg(120 + 37 * i).arg(5 * i % 100, 2, 10, QLatin1Char('0')), 3.5);
    }
    // The total appears only on the last page, below the last item.
    if (pageNumber == pageCount) {
        m.text(120, y + 4, QStringLiteral("Total inkl. MWST"), 4, true);
        m.text(160, y + 4, QStringLiteral("1 949.75"), 4, true);
    }
}

// Receipt and payment part, 105 mm high, with its top edge at `top`.
void drawPaymentPart(MmPainter& m, double top, bool withCode)
{
    // The dashed lines separate the payment part from the invoice, and the 62 mm receipt from the
    // payment part on its right.
    m.dashed(0, top, 210, top);
    m.dashed(62, top, 62, top + 105);
    m.text(5, top + 10, QStringLiteral("Empfangsschein"), 4.2, true);
    m.text(5, top + 17, QStringLiteral("Konto / Zahlbar an"), 2.2, true);
    m.lines(5, top + 21, kCreditor, 2.8, 3.5);
    m.text(5, top + 38, QStringLiteral("Referenz"), 2.2, true);
    m.text(5, top + 42, kReference, 2.8);
    m.text(5, top + 48, QStringLiteral("Zahlbar durch"), 2.2, true);
    m.lines(5, top + 52, kDebtor, 2.8, 3.5);
    m.text(5, top + 72, QStringLiteral("W\u00e4hrung   Betrag"), 2.2, true);
    m.text(5, top + 76, QStringLiteral("CHF        1 949.75"), 2.8);
    m.text(38, top + 88, QStringLiteral("Annahmestelle"), 2.2, true);

    m.text(67, top + 10, QStringLiteral("Zahlteil"), 4.2, true);
    // A 46 mm square at x 67, from top + 17, ends at top + 63, above the amount at top + 75.
    if (withCode)
        m.qrCode(billPayload(), 67, top + 17, 46);
    m.text(67, top + 75, QStringLiteral("W\u00e4hrung   Betrag"), 2.8, true);
    m.text(67, top + 80, QStringLiteral("CHF        1 949.75"), 3.5);
    m.text(118, top + 10, QStringLiteral("Konto / Zahlbar an"), 2.8, true);
    m.lines(118, top + 15, kCreditor, 3.5, 4.5);
    m.text(118, top + 37, QStringLiteral("Referenz"), 2.8, true);
    m.text(118, top + 42, kReference, 3.5);
    m.text(118, top + 49, QStringLiteral("Zus\u00e4tzliche Informationen"), 2.8, true);
    m.text(118, top + 54, QStringLiteral("Rechnung 2026-0417 f\u00fcr Gartenpflege"), 3.5);
    m.text(118, top + 61, QStringLiteral("Zahlbar durch"), 2.8, true);
    m.lines(118, top + 66, kDebtor, 3.5, 4.5);
}

QImage blankImage(double widthMm, double heightMm, int dpi)
{
    // The pixel size rounds mm × dpi / 25.4, so A4 at 300 dpi is 2480 × 3508 pixels. The
    // dots-per-metre values carry the resolution with the image: 300 dpi gives 11811.
    QImage image(int(widthMm * dpi / 25.4 + 0.5), int(heightMm * dpi / 25.4 + 0.5), QImage::Format_RGB32);
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

QImage grey(const QImage& image)
{
    // The dots per metre are set again on the grey copy, so the page's resolution goes with it
    // into the saved PNG.
    QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    g.setDotsPerMeterX(image.dotsPerMeterX());
    g.setDotsPerMeterY(image.dotsPerMeterY());
    return g;
}

} // namespace

QByteArray billPayload()
{
    // The lines are joined with LF and encoded as UTF-8. The empty strings hold the positions of
    // an unused block, so later fields stay on their own lines.
    const QStringList lines = {
        "SPC", "0200", "1", "CH4431999123000889012",
        // creditor
        "S", QStringLiteral("Muster G\u00e4rtnerei AG"), "Seestrasse", "27", "8008", QStringLiteral("Z\u00fcrich"),
        "CH",
        // ultimate creditor (not used)
        "", "", "", "", "", "", "",
        // amount
        "1949.75", "CHF",
        // debtor
        "S", QStringLiteral("Fritz B\u00fchler-F\u00e4h"), "Bahnhofstrasse", "5", "3000", "Bern", "CH",
        // reference and message
        "QRR", "210000000003139471430009017", QStringLiteral("Rechnung 2026-0417 f\u00fcr Gartenpflege"), "EPD"};
    return lines.join('\n').toUtf8();
}

QImage a4Page(CodePlace place, int dpi)
{
    // The payment part at 192 mm ends at 297 mm, the bottom edge of A4.
    QImage image = blankImage(210, 297, dpi);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    MmPainter m(p, dpi / 25.4);
    drawInvoice(m, 1, 1, place == CodePlace::Elsewhere);
    // Elsewhere draws the code at the top and leaves the payment part without one; None draws no
    // code anywhere.
    if (place == CodePlace::Elsewhere)
        m.qrCode(billPayload(), 150, 12, 46);
    drawPaymentPart(m, 192, place == CodePlace::PaymentPart);
    p.end();
    return grey(image);
}

QImage slip(int dpi)
{
    // The payment part alone, drawn from top 0 on an image 105 mm high.
    QImage image = blankImage(210, 105, dpi);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    MmPainter m(p, dpi / 25.4);
    drawPaymentPart(m, 0, true);
    p.end();
    return grey(image);
}

bool writeInvoicePdf(const QString& path, int pageCount)
{
    QPdfWriter pdf(path);
    // 600 dpi with zero margins, so MmPainter's millimetres are measured from the paper edge at a
    // scale of 600/25.4.
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    pdf.setCreator(QStringLiteral("dorvex-bench"));
    QPainter p;
    // If the painter cannot begin on the writer, the function returns false.
    if (!p.begin(&pdf))
        return false;
    MmPainter m(p, 600 / 25.4);
    for (int page = 1; page <= pageCount; ++page) {
        // Each page after the first starts with newPage, and the bill is drawn only on the last
        // page.
        if (page > 1)
            pdf.newPage();
        drawInvoice(m, page, pageCount, false);
        if (page == pageCount)
            drawPaymentPart(m, 192, true);
    }
    // The result of ending the painter is the function's result.
    return p.end();
}

} // namespace pages
