<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>UpdateChecker</name>
    <message>
        <source>Dorvex Update</source>
        <translation>Dorvex Update</translation>
    </message>
    <message>
        <source>Sie sind auf dem neusten Stand!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?</source>
        <translation>Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?</translation>
    </message>
    <message>
        <source>Keine Antwort vom Lizenzserver.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ungültige Antwort vom Lizenzserver.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
