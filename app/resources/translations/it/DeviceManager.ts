<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Si è verificato un errore interno.</translation>
    </message>
</context>
</TS>
