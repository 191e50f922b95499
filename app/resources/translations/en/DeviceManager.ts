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
</context>
</TS>
