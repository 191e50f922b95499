// A code line as OCR or a script may hand it over: classification, splitting, check digits, formats.
#include "Linvaro/EsrBeleg.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), int(size));

    const QByteArray clean = EsrBeleg::kodierzeileBereinigen(line);
    EsrBeleg::removeWhiteSpace(line);
    const EsrBeleg::BelegTyp typ = EsrBeleg::ermittleBelegTyp(clean);
    EsrBeleg::kodierzeileAufteilen(typ, clean);
    EsrBeleg::pzUndBelegArtAufteilen(typ, clean);
    EsrBeleg::checkEsr_15_5_Modulo11(clean);
    if (!clean.isEmpty())
        EsrBeleg::checkModulo10(clean, 0, clean.size() - 1, uint8_t(clean.back()) % 10);

    EsrBeleg beleg;
    beleg.interpretiereKodierZeile(line);
    beleg.isValid();
    beleg.GetTeilnehmerNrFormat(true);
    beleg.GetTeilnehmerNrFormat(false);
    beleg.GetReferenzNummerFormat();
    return 0;
}
