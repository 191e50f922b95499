// Script runs: a shipped payment program or an arbitrary script, run on arbitrary input of each kind, with
// the key events performed by the transmitter on the recording keyboard.
//
// Input: one byte choosing the script (below the number of shipped programs: that program; otherwise the
// script text up to the first NUL follows), one byte choosing the run, then the run's input.
#include "FuzzSupport.h"
#include "output/IniFileParser.h"
#include "output/KeyTransmitter.h"
#include "output/ParamEngine.h"
#include "platform/keyboard/RecordingKeyboardLayer.h"

namespace {

QByteArray s_shippedConfig;
QList<QByteArray> s_programs;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    s_shippedConfig = DORVEX_SOURCE_DIR "/Config/DorvexConfig.cci";
    s_programs = IniFileParser::getKrediList(IniFileParser::KreditorMac, s_shippedConfig);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    ParamEngine engine;
    RecordingKeyboardLayer keyboard;
    KeyTransmitter transmitter(keyboard);
    QObject::connect(&engine, &ParamEngine::emitKeyEvent, &transmitter, &KeyTransmitter::transmitKeyEvent);

    const uint8_t choice = in.byte();
    if (choice < s_programs.size()) {
        engine.setTargetApplication(s_programs[choice], s_shippedConfig);
    } else {
        const QByteArray script = in.until('\0');
        const QByteArray path =
            fuzz::writeScratch("run.cci", "[KREDITOR_MAC]\nFuzz Programm\n\n[Fuzz Programm]\n" + script + "\n");
        if (engine.setTargetApplication("Fuzz Programm", path) != 0)
            return 0;
    }

    const uint8_t run = in.byte();
    const QByteArray input = in.rest();
    switch (run % 4) {
    case 0:
        engine.runQrCode(QString::fromUtf8(input));
        break;
    case 1:
        engine.runCodeline(input);
        break;
    case 2:
        engine.runIban(input);
        break;
    default:
        engine.runFreeText(QString::fromUtf8(input));
        break;
    }
    // The clipboard and queued work of the run.
    QCoreApplication::processEvents();
    return 0;
}
