// The configuration file as the user's disk may hold it: any bytes, then every query the program makes.
#include "FuzzSupport.h"
#include "output/IniFileParser.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray path =
        fuzz::writeScratch("config.cci", QByteArray(reinterpret_cast<const char*>(data), int(size)));

    QList<IniFileParser::Record> records;
    IniFileParser::Load(path, records);
    IniFileParser::readAll(path);
    IniFileParser::GetAllValues(path);
    IniFileParser::Content(path);
    IniFileParser::GetSections(path);
    IniFileParser::getKrediList(path);
    IniFileParser::getKrediList(IniFileParser::Kreditor, path);
    IniFileParser::getValueOfSection("AktCfgVersion", "VERSION", path);
    IniFileParser::GetValue("AktCfgVersion", "VERSION", path);
    IniFileParser::RecordExists("AktCfgVersion", "VERSION", path);

    QList<QByteArray> names = IniFileParser::GetSectionNames(path);
    IniFileParser::sortNames(names);
    // Every query parses the whole file again; a few sections are enough to reach each of them.
    for (const QByteArray& name : names.mid(0, 2)) {
        bool found = false;
        IniFileParser::GetSection(name, path, &found);
        IniFileParser::SectionExists(name, path);
        IniFileParser::getKrediList(name, path);
        IniFileParser::GetRecord("Line1", name, path);
    }
    IniFileParser::convertToCci2(path, fuzz::scratchPath("config-converted.cci"));
    return 0;
}
