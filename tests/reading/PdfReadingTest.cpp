// PDF files through the document reader and the staged converter: the corpus, generated documents for the
// page order, the window, other codes beside the bill and pages too large to render, the converter's
// failures, and the page files of this run and of other runs.
#include "reading/PdfConversion.h"
#include "reading/QrSearch.h"
#include "recognition/ByteImage.h"
#include "tests/recognition/QrSamples.h"
#include "HostileFiles.h"
#include "PdfSamples.h"
#include "ReaderFixture.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pdfsamples::CodeAt;
using pdfsamples::kWebAddress;
using pdfsamples::writePdf;

const QString kTitle = QStringLiteral("Read from PDF");

class PdfReading : public ::testing::Test, public ReaderFixture
{
protected:
    QString path(const QString& name) const { return d_dir.filePath(name); }

    // A converter standing in for the real one: a shell script with the given body.
    QString fakeConverter(const QByteArray& body)
    {
        const QString script = path(QStringLiteral("fake-pdftopng-%1").arg(++d_fakes));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return script;
    }

    // Reads pdf, which must give one outcome: the payload read, or, when read is empty, the message.
    void expectOutcome(const QString& pdf, const QByteArray& read, const QString& message)
    {
        record->recognized.clear();
        record->messages.clear();
        EXPECT_EQ(reader->loadFromFile(pdf), !read.isEmpty());
        if (read.isEmpty()) {
            EXPECT_TRUE(record->recognized.isEmpty());
            ASSERT_EQ(record->messages.size(), 1);
            EXPECT_EQ(record->messages[0].title, kTitle);
            EXPECT_EQ(record->messages[0].text, message);
        } else {
            ASSERT_EQ(record->recognized.size(), 1);
            EXPECT_EQ(record->recognized[0].text.toUtf8(), read);
            EXPECT_TRUE(record->messages.isEmpty());
        }
    }

    QTemporaryDir d_dir;
    int d_fakes = 0;
};

TEST_F(PdfReading, EveryCorpusPdfGivesItsExactPayload)
{
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"pdf"});
    ASSERT_GE(corpus.size(), 6) << "corpus missing under " << testsupport::fixturesDir().toStdString();
    for (const testsupport::QrBillFixture& f : corpus) {
        SCOPED_TRACE(QFileInfo(f.file).fileName().toStdString());
        record->recognized.clear();
        EXPECT_TRUE(reader->loadFromFile(f.file));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), f.payload);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

TEST_F(PdfReading, InvoiceWithoutCodeNamesItsPages)
{
    const QString invoice = testsupport::fixturesDir() + QStringLiteral("/qrbills/set-b/no-qr-invoice.pdf");
    EXPECT_FALSE(reader->loadFromFile(invoice));
    EXPECT_TRUE(record->recognized.isEmpty());
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].title, kTitle);
    EXPECT_EQ(record->messages[0].text, QStringLiteral("no QR code found in 2 pages of PDF"));
}

// Page 3 is read first and holds nothing, page 2 gives the result with the window it was found in, and
// page 1 is never read.
TEST_F(PdfReading, CodeOnPageTwoOfThree)
{
    const QString pdf = path(QStringLiteral("three pages.PDF"));
    writePdf(pdf, {CodeAt::None, CodeAt::PaymentPart, CodeAt::None}, qrsamples::billPayload());

    EXPECT_TRUE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
    EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
    // The payment part's QR window of an A4 page at 200 dpi.
    EXPECT_EQ(record->recognized[0].image.size(), QSize(442, 512));
    EXPECT_TRUE(record->messages.isEmpty());
}

// Codes on pages 2 and 3: the last page's is the one reported, once.
TEST_F(PdfReading, LastPageIsReadFirst)
{
    const QString pdf = path(QStringLiteral("two codes.pdf"));
    QByteArray lastPage = qrsamples::billPayload();
    lastPage.replace("SPC", "SPC\n");
    ASSERT_NE(lastPage, qrsamples::billPayload());
    writePdf(pdf, {CodeAt::None, CodeAt::PaymentPart, CodeAt::PaymentPart}, qrsamples::billPayload(),
             {QByteArray(), qrsamples::billPayload(), lastPage});

    EXPECT_TRUE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), lastPage);
    EXPECT_TRUE(record->messages.isEmpty());
}

TEST_F(PdfReading, CodeOutsideTheWindowIsReportedWithoutImage)
{
    const QString pdf = path(QStringLiteral("top.pdf"));
    writePdf(pdf, {CodeAt::Top}, qrsamples::billPayload());

    EXPECT_TRUE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
    EXPECT_TRUE(record->recognized[0].image.isNull());
}

TEST_F(PdfReading, OnlyTheFirstFivePagesAreSearched)
{
    const QString pdf = path(QStringLiteral("eight.pdf"));
    QList<CodeAt> pages;
    for (int i = 0; i < 7; ++i)
        pages << CodeAt::None;
    pages << CodeAt::PaymentPart; // page 8 is never converted
    writePdf(pdf, pages, qrsamples::billPayload());

    EXPECT_FALSE(reader->loadFromFile(pdf));
    EXPECT_TRUE(record->recognized.isEmpty());
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].text, QStringLiteral("no QR code found in 5 pages of PDF"));
}

// Blanks, quotes, a semicolon and a leading dash are just part of the name: nothing is run or taken for
// an option, even when the caller gives a relative name.
TEST_F(PdfReading, PathWithShellCharacters)
{
    const QString name = QStringLiteral("-q 'bill' \"x\"; touch pwned $(id).pdf");
    writePdf(path(name), {CodeAt::PaymentPart}, qrsamples::billPayload());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(d_dir.path());

    EXPECT_TRUE(reader->loadFromFile(name));
    QDir::setCurrent(previous);
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("pwned"))));
}

TEST_F(PdfReading, ConverterFailuresGiveTheirMessages)
{
    struct Case
    {
        QByteArray body;
        QString text;
    };
    const Case cases[] = {
        {"exit 1", QStringLiteral("Error opening a PDF file")},
        {"exit 2", QStringLiteral("Error opening an output file")},
        {"exit 3", QStringLiteral("Error related to PDF permissions")},
        {"exit 4", QStringLiteral("A page of the PDF is too large to be read")},
        {"exit 5", QStringLiteral("A page of the PDF could not be read")},
        {"exit 6", QStringLiteral("Unknown error while reading PDF")},
        {"exit 99", QStringLiteral("The PDF reader could not be started")},
        {"exit 127", QStringLiteral("The PDF reader could not be started")},
        {"kill -SEGV $$", QStringLiteral("The PDF reader crashed")},
        // The signal the system sends at the processor-time limit.
        {"kill -XCPU $$", QStringLiteral("The PDF reader took too long and was stopped")},
    };
    const QString pdf = path(QStringLiteral("bill.pdf"));
    writePdf(pdf, {CodeAt::PaymentPart}, qrsamples::billPayload());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        record->messages.clear();
        reader->setPdfConverter(fakeConverter(c.body));
        EXPECT_FALSE(reader->loadFromFile(pdf));
        ASSERT_EQ(record->messages.size(), 1);
        EXPECT_EQ(record->messages[0].title, kTitle);
        EXPECT_EQ(record->messages[0].text, c.text);
    }

    record->messages.clear();
    reader->setPdfConverter(path(QStringLiteral("no-such-converter")));
    EXPECT_FALSE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].text, QStringLiteral("The PDF reader could not be started"));
    EXPECT_TRUE(record->recognized.isEmpty());
}

// The real converter's page files are grey PNG files that hold, byte for byte, the pages as poppler renders
// them at 200 dpi with antialiasing: what the decoders see does not depend on how the files are packed.
TEST_F(PdfReading, ConverterPagesAreTheRenderedGreyPages)
{
    const QString pdf = path(QStringLiteral("three.pdf"));
    writePdf(pdf, {CodeAt::None, CodeAt::PaymentPart, CodeAt::Top}, qrsamples::billPayload());
    PdfConversion conversion(testsupport::stageDir() + QStringLiteral("/bin/pdftopng"), DeviceManager::kPdfTimeoutMs);
    ASSERT_EQ(conversion.run(pdf), 0);
    const QStringList files = conversion.pageFiles();
    ASSERT_EQ(files.size(), 3);

    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf.toStdString()));
    ASSERT_TRUE(doc);
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const QString file = files[2 - i]; // last page first
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), QByteArray("png"));
        const QImage written = reader.read();
        ASSERT_EQ(written.format(), QImage::Format_Grayscale8) << reader.errorString().toStdString();

        std::unique_ptr<poppler::page> page(doc->create_page(i));
        const poppler::image rendered = renderer.render_page(page.get(), 200, 200);
        ASSERT_EQ(written.size(), QSize(rendered.width(), rendered.height()));
        int differing = 0;
        for (int y = 0; y < written.height(); ++y)
            differing += std::memcmp(written.constScanLine(y), rendered.const_data() + y * rendered.bytes_per_row(),
                                     size_t(written.width())) != 0;
        EXPECT_EQ(differing, 0) << "rows differ";
    }
}

// A page with more area than an A3 sheet is rendered at the whole number of dpi that gives it no more
// pixels than an A3 page has at 200 dpi, and its file says so; A4 and A3 pages stay at 200 dpi, and a strip
// too long for any resolution that keeps its pixels in bounds is skipped as too large.
TEST_F(PdfReading, ConverterRendersLargePagesAtALowerResolution)
{
    // An A3 page as documents state it, 842 × 1191 points, at 200 dpi.
    const qint64 a3At200 = qint64(std::ceil(842 / 72.0 * 200)) * qint64(std::ceil(1191 / 72.0 * 200));
    struct Page
    {
        QSizeF mm;
        int dpi; // 0: skipped as too large
    };
    // Two documents: only five pages of each are converted.
    const QList<Page> documents[] = {
        {{{210, 297}, 200}, {{297, 420}, 200}, {{420, 297}, 200}, {{300, 430}, 196}, {{1500, 1500}, 47}},
        {{{5000, 50}, 0}, {{5000, 5000}, 14}},
    };
    for (const QList<Page>& pages : documents) {
        QList<QSizeF> sizes;
        for (const Page& p : pages)
            sizes << p.mm;
        const QString pdf = path(QStringLiteral("sizes.pdf"));
        pdfsamples::writeBlankPdf(pdf, sizes);

        PdfConversion conversion(testsupport::stageDir() + QStringLiteral("/bin/pdftopng"),
                                 DeviceManager::kPdfTimeoutMs);
        const int result = conversion.run(pdf);
        int rendered = 0;
        for (int n = 1; n <= pages.size(); ++n) {
            const Page& page = pages[n - 1];
            SCOPED_TRACE(testing::Message()
                         << "page " << n << ", " << page.mm.width() << " x " << page.mm.height() << " mm");
            if (page.dpi == 0) {
                EXPECT_EQ(result, 4);
                const QList<PdfConversion::SkippedPage> skipped = conversion.skippedPages();
                EXPECT_TRUE(std::any_of(skipped.begin(), skipped.end(), [n](const PdfConversion::SkippedPage& s) {
                    return s.page == n && s.code == 4;
                }));
                continue;
            }
            ++rendered;
            const QStringList files = conversion.pageFiles();
            const auto file =
                std::find_if(files.begin(), files.end(), [&](const QString& f) { return conversion.pageOf(f) == n; });
            ASSERT_NE(file, files.end());
            QImageReader reader(*file);
            const QSize size = reader.size();
            const QImage image = reader.read();
            EXPECT_EQ(image.size(), size);
            EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
            EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), page.dpi);
            EXPECT_EQ(qRound(image.dotsPerMeterY() * 0.0254), page.dpi);
            EXPECT_NEAR(size.width(), page.mm.width() / 25.4 * page.dpi, 1);
            EXPECT_NEAR(size.height(), page.mm.height() / 25.4 * page.dpi, 1);
            EXPECT_LE(qint64(size.width()) * size.height(), a3At200);
        }
        EXPECT_EQ(conversion.pageFiles().size(), rendered);
    }
}

// Five pages 1.5 m square without a code, and such pages beside a bill: each large page that is read is read
// at 47 dpi, 2776 pixels square (not 11811), and the log says so; the document ends with its "no code"
// message, or with the bill, found on a blown-up bill page as on an A4 page, which stays at 200 dpi. Every
// page's window is looked at before the whole pages, so a bill away from the window has every page read.
TEST_F(PdfReading, LargePagesAreReadAtALowerResolution)
{
    const QByteArray bill = qrsamples::billPayload();
    const QString lowered = QStringLiteral("is larger than a bill page needs: read at 47 dpi, 2776 x 2776 pixels");
    const struct
    {
        QList<CodeAt> pages;
        QByteArray read; // empty: nothing read
        QSize image;     // of the result
        QStringList loweredPages;
    } cases[] = {
        {{CodeAt::LargePage, CodeAt::LargePage, CodeAt::LargePage, CodeAt::LargePage, CodeAt::LargePage},
         {},
         {},
         {"1", "2", "3", "4", "5"}},
        {{CodeAt::LargePage, CodeAt::LargeBill}, bill, QSize(0, 0), {"1", "2"}},
        {{CodeAt::LargeBill, CodeAt::LargePage}, bill, QSize(0, 0), {"1", "2"}},
        {{CodeAt::LargePage, CodeAt::PaymentPart, CodeAt::LargePage}, bill, QSize(442, 512), {"3"}},
    };
    const QString pdf = path(QStringLiteral("poster.pdf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        writePdf(pdf, c.pages, bill);

        qrsamples::LogCapture log;
        expectOutcome(pdf, c.read, QStringLiteral("no QR code found in %1 pages of PDF").arg(c.pages.size()));
        if (!c.read.isEmpty() && !record->recognized.isEmpty()) {
            EXPECT_EQ(record->recognized[0].image.size(), c.image);
        }
        for (const QString& page : c.loweredPages)
            EXPECT_TRUE(log.contains(QStringLiteral("PDF page %1 %2").arg(page, lowered))) << page.toStdString();
        EXPECT_EQ(log.messages().filter(QStringLiteral("larger than a bill page needs")).size(), c.loweredPages.size());
    }
}

// The real converter's own exit code for a file that is no PDF.
TEST_F(PdfReading, RealConverterRefusesABrokenFile)
{
    const QString pdf = path(QStringLiteral("broken.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 nothing else");
    f.close();

    EXPECT_FALSE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].text, QStringLiteral("Error opening a PDF file"));
}

// A page the real converter cannot render, too large (a strip metres long) or enclosing nothing, costs no
// other page: it is skipped (and the log says which and why) and the others are read. When no page gave a
// bill the user hears why a page was not read: the skipped page may have held the bill, so a web address or
// a parameter code on another page is not acted on. Too large is told before enclosing nothing. The next PDF
// is read as usual.
TEST_F(PdfReading, PagesTheConverterCannotRenderAreSkipped)
{
    const QByteArray bill = qrsamples::billPayload();
    const QString tooLarge = QStringLiteral("A page of the PDF is too large to be read");
    const QString notRead = QStringLiteral("A page of the PDF could not be read");
    const struct
    {
        QList<CodeAt> pages;
        QList<QByteArray> payloads;
        QByteArray read; // empty: nothing read
        QString message;
    } cases[] = {
        {{CodeAt::PaymentPart, CodeAt::HugePage}, {}, bill, {}},
        {{CodeAt::HugePage, CodeAt::None, CodeAt::PaymentPart}, {}, bill, {}},
        {{CodeAt::HugePage, CodeAt::Top, CodeAt::HugePage}, {}, bill, {}},
        {{CodeAt::PaymentPart, CodeAt::HugePage}, {kWebAddress}, {}, tooLarge},
        {{CodeAt::HugePage, CodeAt::Top}, {{}, "params:\nmindelay=1000"}, {}, tooLarge},
        {{CodeAt::HugePage, CodeAt::Top, CodeAt::PaymentPart}, {{}, bill, kWebAddress}, bill, {}},
        {{CodeAt::HugePage}, {}, {}, tooLarge},
        {{CodeAt::None, CodeAt::HugePage}, {}, {}, tooLarge},
        {{CodeAt::NoArea}, {}, {}, notRead},
        {{CodeAt::NoArea, CodeAt::PaymentPart}, {}, bill, {}},
        {{CodeAt::PaymentPart, CodeAt::NoArea}, {kWebAddress}, {}, notRead},
        {{CodeAt::NoArea, CodeAt::HugePage}, {}, {}, tooLarge},
    };
    const QList<testsupport::QrBillFixture> pdfs = testsupport::qrBillCorpus({"pdf"});
    ASSERT_FALSE(pdfs.isEmpty());
    const QString next = pdfs.first().file;
    const QByteArray nextPayload = pdfs.first().payload;
    const QString pdf = path(QStringLiteral("large.pdf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        writePdf(pdf, c.pages, bill, c.payloads);

        qrsamples::LogCapture log;
        expectOutcome(pdf, c.read, c.message);
        int skipped = 0;
        for (int page = 1; page <= c.pages.size(); ++page) {
            const CodeAt at = c.pages[page - 1];
            if (at != CodeAt::HugePage && at != CodeAt::NoArea)
                continue;
            ++skipped;
            const QString why = at == CodeAt::HugePage ? "too large to render" : "could not be rendered";
            EXPECT_TRUE(log.contains(QStringLiteral("PDF page %1 skipped: %2").arg(page).arg(why))) << page;
        }
        EXPECT_EQ(log.messages().filter(QStringLiteral("skipped")).size(), skipped);

        expectOutcome(next, nextPayload, {});
    }
}

// A page the converter could not render is skipped the same way: the pages it wrote are read.
TEST_F(PdfReading, PageNotRenderedIsSkipped)
{
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture bill = pngs.first();
    const QByteArray body = "for last; do :; done\n"
                            "cp '" + bill.file.toUtf8() + "' \"$last-1.png\"\n"
                            "echo 5 > \"$last-2.skipped\"\n"
                            "exit 5";
    reader->setPdfConverter(fakeConverter(body));
    const QString pdf = path(QStringLiteral("bill.pdf"));
    writePdf(pdf, {CodeAt::PaymentPart}, qrsamples::billPayload());

    qrsamples::LogCapture log;
    EXPECT_TRUE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), bill.payload);
    EXPECT_TRUE(record->messages.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("PDF page 2 skipped: could not be rendered")));
}

// Hostile documents that would keep the converter busy for minutes: a content stream of 4 GiB of blanks,
// packed into a few megabytes, on one page and shared by five pages. The converter is stopped at its limits
// and the user gets the box; the next PDF is read as usual.
TEST_F(PdfReading, HostileDocumentIsStoppedAtTheConvertersLimits)
{
    const QList<testsupport::QrBillFixture> pdfs = testsupport::qrBillCorpus({"pdf"});
    ASSERT_FALSE(pdfs.isEmpty());
    const testsupport::QrBillFixture next = pdfs.first();
    const QString pdf = path(QStringLiteral("blanks.pdf"));
    for (const int pages : {1, 5}) {
        SCOPED_TRACE(testing::Message() << pages << " pages");
        hostilefiles::writeBlanksPdf(pdf, pages, qint64(4) << 30);
        EXPECT_LT(QFileInfo(pdf).size(), 8 << 20);

        qrsamples::LogCapture log;
        expectOutcome(pdf, {}, QStringLiteral("The PDF reader took too long and was stopped"));
        EXPECT_TRUE(log.contains(QStringLiteral("PDF converter stopped"))) << log.messages().join('\n').toStdString();

        expectOutcome(next.file, next.payload, {});
    }
}

// The search keeps its order, from the last page, but a bill on any page wins: over a parameter code
// (whose settings must not come from a document that holds a bill) and over any other code (a web address).
// A parameter code wins over another code; the other code is reported only when no page holds either.
TEST_F(PdfReading, AnotherCodeDoesNotHideTheBill)
{
    const QByteArray bill = qrsamples::billPayload();
    const QByteArray params = "params:\nmindelay=20";
    const QByteArray otherAddress = "https://www.example.ch/kontakt";
    const QSize window(442, 512); // the payment part's QR window of an A4 page at 200 dpi
    const QSize none(0, 0);       // a null picture: the code was found in the whole page
    const struct
    {
        QList<CodeAt> pages;
        QList<QByteArray> payloads;
        QByteArray read;
        QSize image; // of the result
    } cases[] = {
        {{CodeAt::PaymentPart, CodeAt::PaymentPart}, {bill, kWebAddress}, bill, window},
        {{CodeAt::Top, CodeAt::None, CodeAt::PaymentPart}, {bill, {}, kWebAddress}, bill, none},
        {{CodeAt::PaymentPart, CodeAt::PaymentPart}, {params, kWebAddress}, params, window},
        {{CodeAt::PaymentPart, CodeAt::PaymentPart}, {bill, params}, bill, window},
        {{CodeAt::Top, CodeAt::PaymentPart}, {bill, "params:\nmindelay=1000"}, bill, none},
        {{CodeAt::PaymentPart, CodeAt::Top, CodeAt::PaymentPart}, {params, bill, kWebAddress}, bill, none},
        {{CodeAt::PaymentPart, CodeAt::PaymentPart}, {kWebAddress, params}, params, window},
        {{CodeAt::PaymentPart, CodeAt::None, CodeAt::PaymentPart}, {otherAddress, {}, kWebAddress}, kWebAddress,
         window},
        {{CodeAt::None, CodeAt::Top}, {{}, kWebAddress}, kWebAddress, none},
    };
    const QString pdf = path(QStringLiteral("codes.pdf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        writePdf(pdf, c.pages, bill, c.payloads);
        record->recognized.clear();

        EXPECT_TRUE(reader->loadFromFile(pdf));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), c.read);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        EXPECT_EQ(record->recognized[0].image.size(), c.image);
        EXPECT_TRUE(record->messages.isEmpty());
    }
}

// The same holds within one page: a one-page invoice with another code beside its bill gives the bill
// wherever the two stand; the other code only when the page holds no bill. A code from the payment part's
// window goes out with the window, one from the whole page without a picture.
TEST_F(PdfReading, AnotherCodeOnThePageDoesNotHideTheBill)
{
    const QString pdf = path(QStringLiteral("invoice.pdf"));
    for (const qrsamples::CodesOnAPage& c : qrsamples::billBesideAnotherCode()) {
        SCOPED_TRACE(c.name);
        pdfsamples::writeCodesPdf(pdf, c.codes);
        record->recognized.clear();

        EXPECT_TRUE(reader->loadFromFile(pdf));
        ASSERT_EQ(record->recognized.size(), 1);
        EXPECT_EQ(record->recognized[0].text.toUtf8(), c.read);
        EXPECT_EQ(record->recognized[0].type, DeviceManager::QrCode);
        EXPECT_EQ(record->recognized[0].image.size(), c.inPaymentPart ? QSize(442, 512) : QSize(0, 0));
    }
    EXPECT_TRUE(record->messages.isEmpty());
}

// A converter that never ends is stopped at the time limit, the user is told so, and the pages it wrote
// before are gone with it. The next PDF is read.
TEST_F(PdfReading, HangingConverterIsStopped)
{
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture bill = pngs.first();
    const QString argsFile = path(QStringLiteral("args.txt"));
    const QByteArray body = "printf '%s\\n' \"$@\" > '" + argsFile.toUtf8() + "'\n" + "for last; do :; done\n" +
                            "cp '" + bill.file.toUtf8() + "' \"$last-1.png\"\n" + "exec sleep 600";
    const QString pdf = path(QStringLiteral("bill.pdf"));
    writePdf(pdf, {CodeAt::PaymentPart}, qrsamples::billPayload());
    reader->setPdfConverter(fakeConverter(body));
    reader->setPdfTimeout(300);

    EXPECT_FALSE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].title, kTitle);
    // Like the converter's other messages, it has no table entries and stays English.
    EXPECT_EQ(record->messages[0].text, QStringLiteral("The PDF reader took too long and was stopped"));
    EXPECT_TRUE(record->recognized.isEmpty());
    const QFileInfo root(QString::fromUtf8(testsupport::readFile(argsFile)).split('\n').value(9));
    EXPECT_FALSE(QFileInfo::exists(root.absolutePath())) << "page folder left behind";

    record->messages.clear();
    reader->setPdfConverter(testsupport::stageDir() + QStringLiteral("/bin/pdftopng"));
    reader->setPdfTimeout(DeviceManager::kPdfTimeoutMs);
    EXPECT_TRUE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
    EXPECT_TRUE(record->messages.isEmpty());
}

// A page tiled with QR finder patterns is given up at its bound, and the rest of the document is read: the
// bill on page 1, read after page 2, is reported; a document of the tiled page alone gets its box.
TEST_F(PdfReading, PageTiledWithFinderPatternsIsGivenUpAndTheRestRead)
{
    const QImage bill = qrsamples::pageWithCodes(210, 297, 200, {{qrsamples::billPayload(), 67, 297 - 105 + 17, 46}})
                            .toImage(false, false);
    const QImage tiled = hostilefiles::finderPage(1654, 2339, 4, 8).toImage(false, false);
    const QString both = path(QStringLiteral("bill-then-tiled.pdf"));
    const QString alone = path(QStringLiteral("tiled.pdf"));
    pdfsamples::writePagesPdf(both, {bill, tiled});
    pdfsamples::writePagesPdf(alone, {tiled});

    qrsamples::LogCapture log;
    expectOutcome(both, qrsamples::billPayload(), {});
    EXPECT_TRUE(log.contains(QStringLiteral("PDF page 2 given up")));
    expectOutcome(alone, {}, QStringLiteral("Searching a page of the PDF for a QR code took too long and was stopped"));
    expectOutcome(both, qrsamples::billPayload(), {});
}

// The processor time this thread, or this process's children that have ended (who: RUSAGE_THREAD,
// RUSAGE_CHILDREN), have used so far, in milliseconds.
qint64 cpuMs(int who)
{
    rusage used{};
    getrusage(who, &used);
    return (qint64(used.ru_utime.tv_sec) + used.ru_stime.tv_sec) * 1000 +
           (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
}

// A document's pages add up, and all of them together stay within the document's bound of processor time,
// this process's, its helpers' and the converter's together: five pages tiled with finder patterns,
// each of which would use every decoder's bound, are given up and told, and a bill in the payment part of
// page 1 behind four of them is typed, the quick look at every page's window coming before the whole pages.
// The next document is read as itself.
TEST_F(PdfReading, DocumentsPagesAddUpWithinItsBound)
{
    const QList<testsupport::QrBillFixture> pdfs = testsupport::qrBillCorpus({"pdf"});
    ASSERT_FALSE(pdfs.isEmpty());
    const QImage tiled = hostilefiles::finderPage(1654, 2339, 4, 8).toImage(false, false);
    const QImage bill = qrsamples::pageWithCodes(210, 297, 200, {{qrsamples::billPayload(), 67, 297 - 105 + 17, 46}})
                            .toImage(false, false);
    const struct
    {
        const char* name;
        QList<QImage> pages;
        QByteArray read;
    } cases[] = {
        {"five tiled pages", {tiled, tiled, tiled, tiled, tiled}, {}},
        {"a bill on page 1, four tiled pages after it", {bill, tiled, tiled, tiled, tiled}, qrsamples::billPayload()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = path(QStringLiteral("tiled.pdf"));
        pdfsamples::writePagesPdf(pdf, c.pages);

        // The reader reads on this thread; the recogniser's text engine keeps threads of its own.
        const qint64 start = cpuMs(RUSAGE_THREAD) + cpuMs(RUSAGE_CHILDREN);
        expectOutcome(pdf, c.read,
                      QStringLiteral("Searching a page of the PDF for a QR code took too long and was stopped"));
        // The reader goes with its helpers: their time is counted among this process's ended children.
        record.reset();
        reader.reset();
        const qint64 readMs = cpuMs(RUSAGE_THREAD) + cpuMs(RUSAGE_CHILDREN) - start;
        newReader();
        // The bound, and what a job or the first decoder may use before the next look at it.
        EXPECT_LT(readMs, QrSearch::kDocumentCpuMs * 5 / 4);

        expectOutcome(pdfs.first().file, pdfs.first().payload, {});
    }
}

// Whether the process has ended: gone, or a zombie that nobody has collected yet.
bool hasEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const int end = stat.lastIndexOf(')');
    return end < 0 || stat.mid(end + 2, 1) == "Z";
}

// A program ended in the middle of a conversion, by SIGTERM or SIGKILL, takes the converter with it instead of
// leaving it to run until its limits, and the next start removes the page folder the program had no time to
// remove. The folder of a conversion still running elsewhere is left alone.
TEST_F(PdfReading, ProgramEndedInTheMiddleTakesItsConverterAlong)
{
    const QString argsFile = path(QStringLiteral("args.txt"));
    const QString pidFile = path(QStringLiteral("converter.pid"));
    const QByteArray body = "printf '%s\\n' \"$@\" > '" + argsFile.toUtf8() + "'\n" + "echo $$ > '" + pidFile.toUtf8() +
                            ".new' && mv '" + pidFile.toUtf8() + ".new' '" + pidFile.toUtf8() + "'\n" +
                            "exec sleep 600";
    const QString pdf = path(QStringLiteral("bill.pdf"));
    writePdf(pdf, {CodeAt::PaymentPart}, qrsamples::billPayload());
    reader->setPdfConverter(fakeConverter(body));
    // A temporary folder of the test's own: any start of a reader removes what it finds left over, the other
    // test programs running beside this one too.
    QTemporaryDir temp;
    struct RestoreTemp
    {
        QByteArray before = qgetenv("TMPDIR");
        ~RestoreTemp() { before.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", before); }
    } restoreTemp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    // The program: a copy of this process, reading the PDF.
    auto startProgram = [&] {
        QFile::remove(pidFile);
        const pid_t program = ::fork();
        if (program == 0) {
            reader->loadFromFile(pdf);
            ::_exit(0);
        }
        return program;
    };
    auto converterOf = [&](pid_t* converter, QString* folder) {
        for (int i = 0; i < 1000 && !QFileInfo::exists(pidFile); ++i)
            QThread::msleep(10);
        *converter = pid_t(testsupport::readFile(pidFile).trimmed().toInt());
        *folder = QFileInfo(QString::fromUtf8(testsupport::readFile(argsFile)).split('\n').value(9)).absolutePath();
    };

    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        const pid_t program = startProgram();
        ASSERT_GT(program, 0);
        pid_t converter = 0;
        QString folder;
        converterOf(&converter, &folder);
        ASSERT_GT(converter, 0) << "the converter did not start";
        EXPECT_TRUE(QFileInfo(folder).isDir());

        // Another program's conversion, still running.
        const pid_t other = startProgram();
        pid_t otherConverter = 0;
        QString otherFolder;
        converterOf(&otherConverter, &otherFolder);

        ::kill(program, signal);
        ::waitpid(program, nullptr, 0);
        bool ended = false;
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = hasEnded(converter);
            QThread::msleep(10);
        }
        EXPECT_TRUE(ended) << "the converter outlived its program";
        EXPECT_TRUE(QFileInfo(folder).isDir());

        // The next start.
        DeviceManager next(settings.get(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(folder)) << "page folder left behind";
        EXPECT_TRUE(QFileInfo(otherFolder).isDir()) << "a running conversion lost its folder";
        EXPECT_FALSE(hasEnded(otherConverter));

        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
        DeviceManager afterThat(settings.get(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(otherFolder));
    }
}

// No page file is left when anyone hears of the result: a box the controller shows may stay open until the
// program is ended. Through the real converter, with the code found on the last of three pages (two pages
// unread), without a code, with a page too large, and after the converter wrote its pages and failed.
TEST_F(PdfReading, PageFilesAreGoneBeforeTheResultGoesOut)
{
    const QString argsFile = path(QStringLiteral("args.txt"));
    const QByteArray body = "printf '%s\\n' \"$@\" > '" + argsFile.toUtf8() + "'\n'" +
                            QString(testsupport::stageDir() + "/bin/pdftopng").toUtf8() +
                            "' \"$@\" || exit $?\n" + "exit ${FAKE_EXIT:-0}";
    reader->setPdfConverter(fakeConverter(body));
    QStringList leftAtSignal;
    auto pageFiles = [&] {
        const QFileInfo root(QString::fromUtf8(testsupport::readFile(argsFile)).split('\n').value(9));
        return QDir(root.absolutePath()).entryList(QDir::Files);
    };
    QObject::connect(reader.get(), &DeviceManager::sigRecognized, [&] { leftAtSignal << pageFiles(); });
    QObject::connect(reader.get(), &DeviceManager::sigCriticalMsg, [&] { leftAtSignal << pageFiles(); });

    const struct
    {
        QList<CodeAt> pages;
        QByteArray exit;
        bool read;
        QString message;
    } cases[] = {
        {{CodeAt::None, CodeAt::None, CodeAt::PaymentPart}, "0", true, {}},
        {{CodeAt::None, CodeAt::None}, "0", false, QStringLiteral("no QR code found in 2 pages of PDF")},
        {{CodeAt::None, CodeAt::HugePage}, "0", false, QStringLiteral("A page of the PDF is too large to be read")},
        {{CodeAt::PaymentPart, CodeAt::None}, "2", false, QStringLiteral("Error opening an output file")},
    };
    const QString pdf = path(QStringLiteral("pages.pdf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        writePdf(pdf, c.pages, qrsamples::billPayload());
        record->recognized.clear();
        record->messages.clear();
        leftAtSignal.clear();
        qputenv("FAKE_EXIT", c.exit);

        EXPECT_EQ(reader->loadFromFile(pdf), c.read);
        EXPECT_EQ(record->recognized.size() + record->messages.size(), 1);
        if (c.read) {
            ASSERT_EQ(record->recognized.size(), 1);
            EXPECT_EQ(record->recognized[0].text.toUtf8(), qrsamples::billPayload());
        } else {
            ASSERT_EQ(record->messages.size(), 1);
            EXPECT_EQ(record->messages[0].text, c.message);
        }
        EXPECT_TRUE(leftAtSignal.isEmpty()) << leftAtSignal.join(' ').toStdString();
    }
    qunsetenv("FAKE_EXIT");
}

// The converter gets the reader's arguments with the PDF's absolute path and an output root in a folder
// of its own; only the converter's page names are read, and the folder is gone afterwards, also after a
// page that cannot be loaded and after a failure.
TEST_F(PdfReading, PagesComeFromAPrivateFolderThatIsRemoved)
{
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const QString bill = pngs.first().file;
    const QByteArray payload = pngs.first().payload;
    const QString argsFile = path(QStringLiteral("args.txt"));
    // Page 1 holds the code, page 2 cannot be loaded, and a stray file beside them is no page.
    const QByteArray body = "printf '%s\\n' \"$@\" > '" + argsFile.toUtf8() + "'\n" + "for last; do :; done\n" +
                            "cp '" + bill.toUtf8() + "' \"$last-1.png\"\n" + "echo garbage > \"$last-2.png\"\n" +
                            "cp '" + bill.toUtf8() + "' \"$last-x.png\"\n" + "exit ${FAKE_EXIT:-0}";
    reader->setPdfConverter(fakeConverter(body));
    const QString pdf = path(QStringLiteral("bill.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);

    qrsamples::LogCapture log;
    EXPECT_TRUE(reader->loadFromFile(pdf));
    ASSERT_EQ(record->recognized.size(), 1);
    EXPECT_EQ(record->recognized[0].text.toUtf8(), payload);
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot load converted PDF file")));

    const QStringList args = QString::fromUtf8(testsupport::readFile(argsFile)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 10);
    EXPECT_EQ(args.mid(0, 8), (QStringList{"-r", "200", "-f", "1", "-l", "5", "-gray", "-q"}));
    EXPECT_EQ(args[8], QFileInfo(pdf).absoluteFilePath());
    const QFileInfo root(args[9]);
    EXPECT_TRUE(root.fileName().startsWith(QStringLiteral("vistaro-")));
    EXPECT_NE(root.absolutePath(), QDir(QDir::tempPath()).absolutePath());
    EXPECT_FALSE(QFileInfo::exists(root.absolutePath())) << "page folder left behind";

    // A failing converter leaves nothing behind either.
    qputenv("FAKE_EXIT", "2");
    EXPECT_FALSE(reader->loadFromFile(pdf));
    qunsetenv("FAKE_EXIT");
    const QFileInfo failedRoot(QString::fromUtf8(testsupport::readFile(argsFile)).split('\n').value(9));
    EXPECT_FALSE(QFileInfo::exists(failedRoot.absolutePath())) << "page folder left behind";
}

// Page files of another run (or planted by someone else) in the shared temporary folder are neither read
// nor deleted.
TEST_F(PdfReading, FilesOfAnotherRunAreLeftAlone)
{
    const QList<testsupport::QrBillFixture> pngs = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(pngs.isEmpty());
    const testsupport::QrBillFixture bill = pngs.first();
    QStringList planted;
    const qint64 pid = QCoreApplication::applicationPid();
    for (const qint64 n : {pid, pid + 1}) {
        const QString file = QDir::temp().filePath(QStringLiteral("vistaro-%1-1.png").arg(n));
        if (!QFileInfo::exists(file) && QFile::copy(bill.file, file))
            planted << file;
    }
    ASSERT_FALSE(planted.isEmpty());
    const QString pdf = path(QStringLiteral("empty.pdf"));
    writePdf(pdf, {CodeAt::None, CodeAt::None}, qrsamples::billPayload());

    EXPECT_FALSE(reader->loadFromFile(pdf));
    EXPECT_TRUE(record->recognized.isEmpty());
    ASSERT_EQ(record->messages.size(), 1);
    EXPECT_EQ(record->messages[0].text, QStringLiteral("no QR code found in 2 pages of PDF"));
    for (const QString& file : planted) {
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        QFile::remove(file);
    }
}

} // namespace
