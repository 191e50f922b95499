/*
 * Each reading result is routed by its type to the IBAN, QR-code or codeline path, where the
 * parameter engine types it. Every outcome is signalled by a sound and, when the settings ask for
 * it, by an image and a text file saved together. Result dialogs and boxes all run through the
 * DialogHost, which picks their parent and says whether the focus goes back to the application in
 * front. Before any typing, keyboardReady asks the host first whether a keyboard can type and then
 * which verdict the target gets. QR parameter codes skip typing and only store settings.
 */
#include "ScanDispatcher.h"

#include "app/dialogs/CodelineErrorDlg.h"
#include "app/dialogs/CodelineSuccessDlg.h"
#include "reading/DeviceManager.h"
#include "reading/QrPayload.h"
#include "DialogHost.h"
#include "services/MyMessageBox.h"
#include "output/ParamEngine.h"
#include "app/dialogs/QrCodeSuccessDlg.h"
#include "SavedScan.h"
#include "services/Settings.h"
#include "SoundPlayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <algorithm>

namespace {

const QString kMinDelay = QStringLiteral("mindelay");

// The texts of the dispatch belong to the controller's translation context, where the tables hold them.
QString agentText(const char* source)
{
    return QCoreApplication::translate("DorvexAgent", source);
}

} // namespace

DialogHost::~DialogHost() = default;

ScanDispatcher::ScanDispatcher(ParamEngine& engine, Settings& settings, DialogHost& host, SoundPlayer& sounds)
    : d_engine(engine), d_settings(settings), d_host(host), d_sounds(&sounds)
{
}

// Text that is not an unsigned number gives 0. Larger values are capped at kMaxMinDelay instead of
// overflowing the int.
int ScanDispatcher::minDelayOf(const QString& value)
{
    bool ok = false;
    const qulonglong ms = value.toULongLong(&ok);
    if (!ok)
        return 0;
    return static_cast<int>(std::min<qulonglong>(ms, kMaxMinDelay));
}

// A type other than these three is dropped with no sound, save or dialog.
void ScanDispatcher::executeScan(const QString& line, const QImage& img, int type)
{
    switch (type) {
    case DeviceManager::Iban:
        executeIban(line, img);
        break;
    case DeviceManager::QrCode:
        executeQrCode(line, img);
        break;
    case DeviceManager::Codeline:
        executeCodeline(line, img);
        break;
    default:
        break;
    }
}

// Each line of the form name=value is stored as a setting. A line with no '=' or with two, such as
// "a=b=c", is skipped, and so is one with an empty name. A mindelay value also reaches the engine
// at once.
void ScanDispatcher::applyParameters(const QString& list)
{
    for (const QString& piece : list.split(QLatin1Char('\n'))) {
        const QStringList parts = piece.trimmed().split(QLatin1Char('='));
        if (parts.size() != 2)
            continue;
        const QString name = parts[0].trimmed();
        if (name.isEmpty())
            continue;
        const QString value = parts[1].trimmed();
        d_settings.setParameter(name, value);
        if (name == kMinDelay)
            d_engine.setMinDelay(minDelayOf(value));
    }
}

void ScanDispatcher::showEngineError()
{
    // The box runs through runInFront, and the error text is read from the engine only when the
    // box is built.
    d_host.runInFront([&] {
        return int(MyMessageBox::information(d_host.dialogParent(), agentText("Dorvex"), d_engine.errorText()));
    });
}

void ScanDispatcher::showInformation(const QString& text)
{
    d_host.runInFront(
        [&] { return int(MyMessageBox::information(d_host.dialogParent(), agentText("Dorvex"), text)); });
}

void ScanDispatcher::showInternalError()
{
    // Runs through runModal, not runInFront, so no focus handover to the front application is
    // asked for.
    d_host.runModal([&] {
        return int(MyMessageBox::critical(d_host.dialogParent(), agentText("Dorvex"),
                                          agentText("Ein interner Fehler ist aufgetreten.")));
    });
}

// Waits for the pending keystrokes first. When awaitTyping returns false, no sound is played and
// nothing is saved, and false tells the caller to skip its success dialog.
bool ScanDispatcher::signalTyped(bool ok, const QImage& img, const QString& text)
{
    if (!d_host.awaitTyping())
        return false;
    signalResult(ok, img, text);
    return true;
}

void ScanDispatcher::reportTypingStopped(const QString& text)
{
    playSound(false);
    showInformation(text);
}

// The result of awaitTyping is ignored here: the failure sound and the host's report follow either
// way, and nothing is saved.
void ScanDispatcher::reportNoPaymentSoftware()
{
    d_host.awaitTyping();
    playSound(false);
    d_host.reportNoPaymentSoftware();
}

template <typename Dialog> void ScanDispatcher::showTyped(const QString& text, const QImage& img)
{
    Dialog dlg(d_host.dialogParent());
    dlg.setResult(text, img);
    d_host.runInFront([&] { return dlg.exec(); });
}

// A missing keyboard or a target the rule refuses counts as a failed scan, with its sound and
// save, before its message. False stops the caller before the engine types anything.
bool ScanDispatcher::keyboardReady(const QImage& img, const QString& text)
{
    // The window of this run is settled once the keys of the run before have gone where they were meant to.
    d_host.awaitTyping();
    if (!d_host.canType()) {
        signalResult(false, img, text);
        d_host.reportNoKeyboard();
        return false;
    }
    const TypingRule::Verdict verdict = d_host.settleTarget();
    if (verdict != TypingRule::Verdict::Takes) {
        signalResult(false, img, text);
        showInformation(TypingRule::refusalText(verdict));
        return false;
    }
    return true;
}

void ScanDispatcher::executeQrCode(const QString& text, const QImage& img)
{
    // Parameter codes change settings only: they play no sound and save nothing.
    if (qrpayload::isParameterCode(text)) {
        applyParameters(qrpayload::parameterLines(text));
        return;
    }
    if (!keyboardReady(img, text))
        return;
    const int code = d_engine.runQrCode(text);
    switch (code) {
    case ParamEngine::Ok:
        // With the success image off, the result is signalled without waiting for the typing.
        if (!d_settings.okImageOn()) {
            signalResult(true, img, text);
            break;
        }
        if (signalTyped(true, img, text))
            showTyped<QrCodeSuccessDlg>(text, img);
        break;
    case ParamEngine::UnknownLayout:
    case ParamEngine::RunFailed:
        signalTyped(false, img, text);
        showEngineError();
        break;
    case ParamEngine::NoScript:
    case ParamEngine::NoSection:
        reportNoPaymentSoftware();
        break;
    default:
        signalTyped(false, img, text);
        showInternalError();
        break;
    }
}

void ScanDispatcher::executeCodeline(const QString& firstLine, const QImage& img)
{
    if (!keyboardReady(img, firstLine))
        return;
    QString line = firstLine;
    int attempt = 0;
    // The loop repeats until the engine succeeds or the user gives up. Each failed layout or check
    // digit opens the correction dialog with the next attempt number, and a failure after attempt
    // kAttempts just gives the focus back.
    for (;;) {
        // toLatin1 turns characters outside Latin-1 into '?', so such a line reaches the engine
        // altered.
        const int code = d_engine.runCodeline(line.toLatin1());
        switch (code) {
        case ParamEngine::Ok:
            // A line the user had to correct needs no confirmation.
            if (attempt != 0 || !d_settings.okImageOn()) {
                signalResult(true, img, line);
                return;
            }
            if (signalTyped(true, img, line))
                showTyped<CodelineSuccessDlg>(line, img);
            return;
        case ParamEngine::UnknownLayout:
        case ParamEngine::BadCheckDigit: {
            // Every failed try is signalled, so each wrong reading or correction plays the failure
            // sound and, when saving is on, is saved under its own number.
            signalTyped(false, img, line);
            // An empty line gets a plain message instead of a correction dialog.
            if (line.isEmpty()) {
                showInformation(agentText("Sie haben keine Codierzeile eingelesen."));
                return;
            }
            if (!d_settings.failImageOn())
                return;
            if (attempt == CodelineErrorDlg::kAttempts) {
                d_host.giveFocusBack();
                return;
            }
            ++attempt;
            CodelineErrorDlg dlg(d_host.dialogParent(), attempt);
            dlg.setText(line);
            dlg.setImage(img);
            // Cancelling ends the scan; accepting retries with the edited text.
            if (d_host.runInFront([&] { return dlg.exec(); }) != QDialog::Accepted)
                return;
            line = dlg.getText();
            break;
        }
        case ParamEngine::NoScript:
        case ParamEngine::NoSection:
            reportNoPaymentSoftware();
            return;
        default:
            signalTyped(false, img, line);
            showInternalError();
            return;
        }
    }
}

void ScanDispatcher::executeIban(const QString& iban, const QImage& img)
{
    // An empty IBAN plays the failure sound and may show a dash placeholder, but nothing is saved
    // and the keyboard is never checked.
    if (iban.isEmpty()) {
        playSound(false);
        if (d_settings.failImageOn())
            showTyped<CodelineSuccessDlg>(QStringLiteral("----"), img);
        return;
    }
    if (!keyboardReady(img, iban))
        return;
    // The sound tells the outcome, so it waits for the run.
    const int code = d_engine.runIban(iban.toLatin1());
    if (code == ParamEngine::NoScript || code == ParamEngine::NoSection) {
        reportNoPaymentSoftware();
        return;
    }
    if (code == ParamEngine::Ok && !d_settings.okImageOn()) {
        signalResult(true, img, iban);
        return;
    }
    // A failure is signalled here too, with ok false, before the engine's error box.
    const bool typed = signalTyped(code == ParamEngine::Ok, img, iban);
    if (code != ParamEngine::Ok) {
        showEngineError();
        return;
    }
    if (typed)
        showTyped<CodelineSuccessDlg>(iban, img);
}

void ScanDispatcher::playSound(bool ok)
{
    if (ok && d_settings.okSoundOn())
        d_sounds->play(d_settings.d_appPath.successSoundPath());
    else if (!ok && d_settings.failSoundOn())
        d_sounds->play(d_settings.d_appPath.errorSoundPath());
}

void ScanDispatcher::signalResult(bool ok, const QImage& img, const QString& text)
{
    playSound(ok);
    if (d_settings.saveImage())
        saveImage(img, text);
}

void ScanDispatcher::saveImage(const QImage& img, const QString& text)
{
    // An empty image path turns saving off altogether, the text file included.
    const QString path = d_settings.imagePath();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString baseName = info.completeBaseName();
    QString extension = info.suffix().toLower();
    // An extension the image writer cannot handle, or no extension, falls back to jpg, so
    // "scan.xyz" is saved as, for example, "scan4.jpg".
    if (!QImageWriter::supportedImageFormats().contains(extension.toLatin1()))
        extension = QStringLiteral("jpg");

    // The number comes from the folder at save time: with "beleg3.jpg" and "beleg5.txt" present,
    // the next pair is number 6.
    const int n = savedscan::nextScanNumber(folder, baseName, extension);
    const QDir dir(folder);
    const QString imageFile = dir.filePath(baseName + QString::number(n) + QLatin1Char('.') + extension);
    // A failed image save is only logged, and the text file is still written under the same
    // number.
    if (!img.save(imageFile, extension.toLatin1().constData()))
        qWarning() << "Could not save image to" << imageFile;

    const QString textName = baseName + QString::number(n) + QStringLiteral(".txt");
    QFile textFile(dir.filePath(textName));
    if (!textFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Could not save text to" << textName;
        return;
    }
    // The text is written as UTF-8, and the file closes when textFile goes out of scope.
    textFile.write(text.toUtf8());
}
