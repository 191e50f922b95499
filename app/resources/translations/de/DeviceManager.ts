<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Ein interner Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>The PDF reader took too long and was stopped</source>
        <translation>Der PDF-Leser brauchte zu lange und wurde abgebrochen</translation>
    </message>
</context>
</TS>
