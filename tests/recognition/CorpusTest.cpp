// Every QR-bill image of the shared corpus reads back exactly the bytes of its payload file.
#include "recognition/ByteImage.h"
#include "recognition/Recognizer.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(QrBillCorpus, EveryImageReadsExactly)
{
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_GE(corpus.size(), 16) << "corpus missing under " << testsupport::fixturesDir().toStdString();
    Recognizer recognizer(nullptr, QByteArray(), false);
    for (const testsupport::QrBillFixture& f : corpus) {
        ASSERT_FALSE(f.payload.isEmpty()) << f.file.toStdString();
        ByteImage image;
        ASSERT_TRUE(image.loadFromFile(f.file.toUtf8().constData())) << f.file.toStdString();
        // The payload files and the codes alike hold UTF-8 with LF line ends: compared byte for byte.
        EXPECT_EQ(recognizer.readQrCode(image, nullptr), f.payload) << QFileInfo(f.file).fileName().toStdString();
    }
}

// The reader thresholds a page before it looks for the code; that must not cost a bill.
TEST(QrBillCorpus, EveryImageReadsExactlyAfterTheThreshold)
{
    Recognizer recognizer(nullptr, QByteArray(), false);
    for (const testsupport::QrBillFixture& f : testsupport::qrBillCorpus({"png"})) {
        ByteImage image;
        ASSERT_TRUE(image.loadFromFile(f.file.toUtf8().constData()));
        image.autoThreshold(0.3, false);
        EXPECT_EQ(recognizer.readQrCode(image, nullptr), f.payload) << QFileInfo(f.file).fileName().toStdString();
    }
}

// The third decoder alone: every bill it reads comes out exactly, and it reads at least the bills it has
// always read; the others (most have the Swiss cross in the middle of the code, which zbar's finder
// does not get past) give nothing, never other bytes.
TEST(QrBillCorpus, ZbarAloneReadsExactlyOrNothing)
{
    const QStringList alwaysRead = {"qr-full-set.png",
                                    "qr-minimal-setup.png",
                                    "qr-payment-information-without-amount-and-long-addresses.png",
                                    "qr-payment-information-without-amount.png",
                                    "qr-payment-information-zero-amount.png",
                                    "qr-payment-reference-non.png",
                                    "qr-payment-reference-scor.png",
                                    "qrbill_ex1.png"};
    Recognizer recognizer(nullptr, QByteArray(), false);
    QStringList read;
    for (const testsupport::QrBillFixture& f : testsupport::qrBillCorpus({"png"})) {
        ByteImage image;
        ASSERT_TRUE(image.loadFromFile(f.file.toUtf8().constData()));
        const QByteArray payload = recognizer.readQrCodeZbar(image, nullptr);
        const QString name = QFileInfo(f.file).fileName();
        if (!payload.isEmpty()) {
            EXPECT_EQ(payload, f.payload) << name.toStdString();
            read << name;
        }
    }
    for (const QString& name : alwaysRead)
        EXPECT_TRUE(read.contains(name)) << name.toStdString();
}

} // namespace
