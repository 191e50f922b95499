/*
 * Tests the three result dialogs shown after a slip is read: the QR dialog and the dialogs for a
 * good and for a faulty code line. The QR dialog spreads a payload's lines over a grid of twelve
 * fields and notes what it cannot show. Each test builds a dialog with no parent and feeds it text
 * and an image through setResult or setImage. It then inspects the widgets through the dialogs'
 * accessors, or by finding child buttons by their caption. Translators are installed only while
 * the dialogs are constructed, and the tests expect the captions to stay translated after removal.
 * Modal runs go through exec, with timers that act on the dialog and then force it closed.
 */
#include "app/dialogs/CodelineErrorDlg.h"
#include "app/dialogs/CodelineSuccessDlg.h"
#include "app/dialogs/QrCodeSuccessDlg.h"
#include "tests/support/TestSupport.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Uses isHidden rather than isVisible because the dialog is never shown, so isVisible would be
// false for every field. Fields hidden after a shorter payload drop out, and the order follows
// fields().
QStringList visibleFields(const QrCodeSuccessDlg& dlg)
{
    QStringList shown;
    for (QLineEdit* field : dlg.fields()) {
        if (!field->isHidden())
            shown.append(field->text());
    }
    return shown;
}

// Searches all descendants, so any push button counts; returns the first with the exact caption,
// or nullptr, which callers check with ASSERT_NE before use.
QPushButton* buttonNamed(QWidget& dlg, const QString& text)
{
    for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A uniform grey 8-bit picture is enough to check how each dialog scales an image, with no real
// scan involved.
QImage slip(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(200);
    return image;
}

} // namespace

// A real QR-bill payload of the corpus: its first twelve lines fill the grid, the rest is noted and logged.
TEST(QrCodeSuccessDlg, RealPayloadShowsTwelveLinesAndNotesTheRest)
{
    const QList<testsupport::QrBillFixture> corpus = testsupport::qrBillCorpus({"png"});
    ASSERT_FALSE(corpus.isEmpty());
    const QString payload = QString::fromUtf8(corpus.first().payload);
    const QStringList lines = payload.split('\n');
    // More than twelve lines, so the overflow note and the log line must appear.
    ASSERT_GT(lines.size(), 12);

    QrCodeSuccessDlg dlg(nullptr);
    // Created before setResult so that the line logged during that call is caught.
    testsupport::LogCapture log;
    dlg.setResult(payload, QImage(corpus.first().file));

    QStringList expected;
    // Each expected field is the payload line with its whitespace runs collapsed, as the grid
    // shows it.
    for (int i = 0; i < 12; ++i)
        expected.append(lines[i].simplified());
    EXPECT_EQ(visibleFields(dlg), expected);
    EXPECT_EQ(dlg.fields()[0]->text(), "SPC");
    EXPECT_FALSE(dlg.noteLabel()->isHidden());
    EXPECT_EQ(dlg.noteLabel()->text(), "Nicht alle Datenfelder konnten dargestellt werden!");
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("QrCodeSuccessDlg::setResult: not all fields shown"));
    // The log line carries the whole payload, not just the lines left out.
    EXPECT_TRUE(log.lines()[0].contains(payload));
}

TEST(QrCodeSuccessDlg, SplitsLinesIntoTheGrid)
{
    struct Case
    {
        const char* name;
        QString text;
        QStringList shown;
        bool note;
    };
    // Splitting "L\n" repeated 12 times yields 13 pieces, the last one empty; that empty tail is
    // not a thirteenth line, so no note. With 13 repeats there are 13 real lines, and the
    // thirteenth raises the note. In "inner blanks" the tab and double spaces collapse to single
    // spaces, and the empty middle line still takes a field.
    const Case cases[] = {
        {"five lines",
         "SPC\n0200\n1\nCH4431999123000889012\nS",
         {"SPC", "0200", "1", "CH4431999123000889012", "S"},
         false},
        {"CR LF", "SPC\r\n0200\r\n1\r\n", {"SPC", "0200", "1"}, false},
        {"final line feed not counted", QString("L\n").repeated(12), QVector<QString>(12, "L").toList(), false},
        {"thirteen lines", QString("L\n").repeated(13), QVector<QString>(12, "L").toList(), true},
        {"inner blanks", "  Rue   du\tLac  \n\nEnd", {"Rue du Lac", "", "End"}, false},
    };
    // One dialog serves every case, so each setResult must hide the fields and the note left by
    // the one before. For example, "inner blanks" follows the thirteen-line case and must show
    // only three fields and no note.
    QrCodeSuccessDlg dlg(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so the count of log lines belongs to that case alone.
        testsupport::LogCapture log;
        dlg.setResult(c.text, QImage());
        EXPECT_EQ(visibleFields(dlg), c.shown);
        EXPECT_EQ(!dlg.noteLabel()->isHidden(), c.note);
        EXPECT_EQ(log.lines().size(), c.note ? 1 : 0);
    }
    // The grid is four rows of three: field 4 sits in the second row, second column.
    dlg.setResult("a\nb\nc\nd\ne", QImage());
    // Lays out the never-shown dialog so the field positions are computed.
    dlg.adjustSize();
    // Field 3 in the first column below field 0, and field 4 beside it under field 1, means the
    // grid fills three columns per row.
    EXPECT_EQ(dlg.fields()[3]->x(), dlg.fields()[0]->x());
    EXPECT_GT(dlg.fields()[3]->y(), dlg.fields()[0]->y());
    EXPECT_EQ(dlg.fields()[4]->y(), dlg.fields()[3]->y());
    EXPECT_EQ(dlg.fields()[4]->x(), dlg.fields()[1]->x());
}

TEST(QrCodeSuccessDlg, EmptyPayloadShowsTheUnreadableNoteWithTheImage)
{
    QrCodeSuccessDlg dlg(nullptr);
    // Fills two fields first, so the empty payload below must hide them again.
    dlg.setResult("a\nb", QImage());
    dlg.setResult(QString(), slip(300, 100));
    EXPECT_TRUE(visibleFields(dlg).isEmpty());
    EXPECT_FALSE(dlg.noteLabel()->isHidden());
    EXPECT_EQ(dlg.noteLabel()->text(), "Der QR Code war nicht lesbar!");
    // A 300-pixel slip is under every limit and keeps its size.
    EXPECT_EQ(dlg.imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(300, 100));
}

// The QR dialog only ever shrinks a slip; the code-line dialogs always show it 800 pixels wide.
TEST(ResultDialogs, ImageWidths)
{
    // The QR dialog also keeps to the screen (the test's screen is only 800 pixels wide, less than the
    // dialog with a slip at the standard width).
    QrCodeSuccessDlg qr(nullptr);
    qr.setResult("SPC", slip(600, 150));
    // Smaller than the standard width, the slip is not enlarged.
    EXPECT_EQ(qr.imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(600, 150));
    qr.setResult("SPC", slip(1600, 400));
    const QSize wide = qr.imageLabel()->pixmap(Qt::ReturnByValue).size();
    EXPECT_LE(wide.width(), 800);
    // The 4:1 slip keeps its ratio after shrinking; one pixel of slack allows for rounding.
    EXPECT_NEAR(wide.height(), wide.width() / 4, 1);

    CodelineSuccessDlg ok(nullptr);
    ok.setResult("0100000124004>", slip(600, 300));
    // The code-line dialog scales a 600×300 slip up to 800 wide, keeping the ratio, so the height
    // is 400.
    EXPECT_EQ(ok.imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(800, 400));
    EXPECT_EQ(ok.lineEdit()->text(), "0100000124004>");
    EXPECT_TRUE(ok.lineEdit()->isReadOnly());

    // The second argument is the attempt number; with 2, the attempt label reads "Versuch 2 von
    // 3".
    CodelineErrorDlg error(nullptr, 1);
    error.setImage(slip(1000, 500));
    EXPECT_EQ(error.imageLabel()->pixmap(Qt::ReturnByValue).size(), QSize(800, 400));
    error.setImage(QImage());
    // A null image clears the picture instead of keeping the previous one.
    EXPECT_TRUE(error.imageLabel()->pixmap(Qt::ReturnByValue).isNull());
}

TEST(ResultDialogs, FrameButtonsAndLook)
{
    QrCodeSuccessDlg qr(nullptr);
    CodelineSuccessDlg ok(nullptr);
    CodelineErrorDlg error(nullptr, 2);
    for (QDialog* dlg : QList<QDialog*>{&qr, &ok, &error}) {
        SCOPED_TRACE(dlg->metaObject()->className());
        EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
            EXPECT_EQ(b->font().weight(), 63);
            // Every button's font is one point larger than its dialog's.
            EXPECT_EQ(b->font().pointSize(), dlg->font().pointSize() + 1);
        }
    }
    EXPECT_EQ(qr.windowTitle(), "Dorvex - Einzahlungsscheine");
    EXPECT_EQ(error.windowTitle(), "Dorvex - Fehlerhafte Codierzeile");
    ASSERT_NE(buttonNamed(qr, "Close"), nullptr);
    // The closeButton property marks the buttons that close a dialog. Ok lacks it and is the
    // default button, so Return triggers it.
    EXPECT_TRUE(buttonNamed(qr, "Close")->property("closeButton").toBool());
    ASSERT_NE(buttonNamed(error, "Cancel"), nullptr);
    EXPECT_TRUE(buttonNamed(error, "Cancel")->property("closeButton").toBool());
    ASSERT_NE(buttonNamed(error, "Ok"), nullptr);
    EXPECT_FALSE(buttonNamed(error, "Ok")->property("closeButton").toBool());
    EXPECT_TRUE(buttonNamed(error, "Ok")->isDefault());

    // The code-line field is wide enough for a whole orange-slip line.
    const int line =
        QFontMetrics(error.font()).horizontalAdvance("0100000124004>330115000160773400000027900+ 010033018>");
    // The sample is a full code line; its width in the dialog's font is the lower bound for both
    // line edits.
    EXPECT_GE(error.lineEdit()->minimumWidth(), line);
    EXPECT_GE(ok.lineEdit()->minimumWidth(), line);

    // The attempt text names this attempt of three.
    bool found = false;
    for (QLabel* label : error.findChildren<QLabel*>())
        found = found || label->text() == "Codierzeile ist falsch oder unvollständig. Versuch 2 von 3";
    EXPECT_TRUE(found);
}

// Qt's own tables give "Close" and "Cancel" in the user's language; nothing translates "Ok".
TEST(ResultDialogs, ButtonsInTheUsersLanguage)
{
    struct Case
    {
        const char* lang;
        QString close, cancel;
    };
    const Case cases[] = {
        {"de", QString::fromUtf8("Schließen"), "Abbrechen"},
        {"fr", "Fermer", "Annuler"},
        {"it", "Chiudi", "Annulla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        QTranslator qt;
        // Loads Qt's own translation table for the case's language from the application resources.
        ASSERT_TRUE(qt.load(QString("qt_%1").arg(c.lang), ":/Dorvex/translations"));
        QCoreApplication::installTranslator(&qt);
        QrCodeSuccessDlg qr(nullptr);
        CodelineSuccessDlg ok(nullptr);
        CodelineErrorDlg error(nullptr, 1);
        // Removed before the checks, so the next case and later tests start without it.
        QCoreApplication::removeTranslator(&qt);
        EXPECT_NE(buttonNamed(qr, c.close), nullptr);
        EXPECT_NE(buttonNamed(ok, c.close), nullptr);
        EXPECT_NE(buttonNamed(error, c.cancel), nullptr);
        // The caption "Ok" stays the same in every language.
        EXPECT_NE(buttonNamed(error, "Ok"), nullptr);
    }
}

TEST(ResultDialogs, ExecResults)
{
    struct Case
    {
        const char* name;
        std::function<QDialog*()> make;
        std::function<void(QDialog*)> act;
        int expected;
    };
    // Each case makes a heap dialog and an action to run once exec's event loop is up; the
    // expected value is exec's return.
    const Case cases[] = {
        {"error: Return confirms the corrected line", [] { return new CodelineErrorDlg(nullptr, 1); },
         [](QDialog* d) {
             auto* dlg = static_cast<CodelineErrorDlg*>(d);
             dlg->lineEdit()->setFocus();
             QTest::keyClicks(dlg->lineEdit(), "12");
             QTest::keyClick(dlg->lineEdit(), Qt::Key_Return);
         },
         QDialog::Accepted},
        {"error: Cancel", [] { return new CodelineErrorDlg(nullptr, 1); },
         [](QDialog* d) { buttonNamed(*d, "Cancel")->click(); }, QDialog::Rejected},
        {"error: Escape", [] { return new CodelineErrorDlg(nullptr, 1); },
         [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, QDialog::Rejected},
        {"QR: Close", [] { return new QrCodeSuccessDlg(nullptr); },
         [](QDialog* d) { buttonNamed(*d, "Close")->click(); }, QDialog::Rejected},
        {"code line: Close", [] { return new CodelineSuccessDlg(nullptr); },
         [](QDialog* d) { buttonNamed(*d, "Close")->click(); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dlg(c.make());
        // A starting line lets the Return case check that the typed characters are appended at the
        // end.
        if (auto* error = dynamic_cast<CodelineErrorDlg*>(dlg.get()))
            error->setText("0100000124004>");
        QDialog* d = dlg.get();
        // A zero delay fires only after exec has entered its loop, so the action meets the running
        // modal dialog. Capturing the case by reference holds because exec returns within this
        // iteration.
        QTimer::singleShot(0, d, [&c, d] { c.act(d); });
        // A dialog the action left open is closed so the test cannot hang.
        QTimer::singleShot(2000, d, [d] { d->done(-1); });
        EXPECT_EQ(dlg->exec(), c.expected);
        auto* error = dynamic_cast<CodelineErrorDlg*>(dlg.get());
        if (error != nullptr && c.expected == QDialog::Accepted) {
            // setText leaves the cursor at the end, so "12" typed after focusing follows the
            // preset text.
            EXPECT_EQ(error->getText(), "0100000124004>12");
        }
    }
}

// A whole A4 page is taller than any screen: the picture shrinks, keeping its proportions, so that the
// dialog with its fields and Close fits the screen's free area.
TEST(QrCodeSuccessDlg, PagePictureShrinksToFitTheScreen)
{
    QrCodeSuccessDlg qr(nullptr);
    qr.setResult("SPC\n0200\n1\nCH4431999123000889012", slip(2480, 3508));
    const QSize picture = qr.imageLabel()->pixmap(Qt::ReturnByValue).size();
    EXPECT_LT(picture.height(), 3508);
    // The ratio of 3508 to 2480 is kept within two pixels after shrinking.
    EXPECT_NEAR(picture.width() * 3508.0 / 2480.0, picture.height(), 2);
    qr.adjustSize();
    // Checks against the free area of the dialog's own screen, not the whole screen.
    const QRect avail = qr.screen()->availableGeometry();
    EXPECT_LE(qr.height(), avail.height());
    EXPECT_LE(picture.width(), avail.width());
    // Even with the page shown, the grid's fourth field stays in the layout.
    EXPECT_TRUE(qr.fields()[3]->isVisibleTo(&qr));
    EXPECT_NE(buttonNamed(qr, "Close"), nullptr);
}

// The note about fields left out is the same German text in every language: no table translates it.
TEST(QrCodeSuccessDlg, NoteAboutFieldsLeftOutIsNotTranslated)
{
    QString payload;
    // Fourteen lines, so two are left out and the note appears.
    for (int i = 0; i < 14; ++i)
        payload += QStringLiteral("line %1\n").arg(i);
    // The application's own tables, including English, none of which may touch the note.
    for (const char* lang : {"de", "en", "fr", "it"}) {
        SCOPED_TRACE(lang);
        QTranslator own;
        ASSERT_TRUE(own.load(QString("dorvex_%1").arg(lang), ":/Dorvex/translations"));
        QCoreApplication::installTranslator(&own);
        QrCodeSuccessDlg qr(nullptr);
        qr.setResult(payload, QImage());
        QCoreApplication::removeTranslator(&own);
        EXPECT_EQ(qr.noteLabel()->text(), "Nicht alle Datenfelder konnten dargestellt werden!");
        // translate returns an empty string when a table has no entry, so this proves the table
        // lacks the note.
        EXPECT_TRUE(own.translate("QrCodeSuccessDlg", "Nicht alle Datenfelder konnten dargestellt werden!").isEmpty());
    }
}
