<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>MainWindow</name>
    <message>
        <source>CTRL+W</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>%2 © %1 TRAMUNDO AG. Alle Rechte vorbehalten.</source>
        <translation>%2 © %1 TRAMUNDO AG. Tutti i diritti riservati.</translation>
    </message>
</context>
</TS>
