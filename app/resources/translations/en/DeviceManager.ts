<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>An internal error has occurred.</translation>
    </message>
    <message>
        <source>The PDF reader took too long and was stopped</source>
        <translation>The PDF reader took too long and was stopped</translation>
    </message>
</context>
</TS>
