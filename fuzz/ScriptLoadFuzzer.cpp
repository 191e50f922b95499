// A payment program's section as the configuration file may hold it: the section's text in a file with
// the program listed, loaded as the controller loads it; the same text also through setCommands.
#include "FuzzSupport.h"
#include "output/ParamEngine.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray section(reinterpret_cast<const char*>(data), int(size));
    const QByteArray path = fuzz::writeScratch(
        "script.cci", "[KREDITOR_MAC]\nFuzz Programm\n\n[Fuzz Programm]\n" + section + "\n");

    ParamEngine engine;
    engine.setTargetApplication("Fuzz Programm", path);
    ParamEngine::prettyPrint(engine.commands());
    engine.checkScript();

    ParamEngine other;
    other.setCommands("prog: Fuzz Programm\n" + section);
    return 0;
}
