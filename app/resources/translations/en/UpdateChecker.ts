<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>UpdateChecker</name>
    <message>
        <source>Dorvex Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sie sind auf dem neusten Stand!</source>
        <translation>You are up to date!</translation>
    </message>
    <message>
        <source>Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?</source>
        <translation>An update is available. Do you want to update the Dorvex?</translation>
    </message>
    <message>
        <source>Keine Antwort vom Lizenzserver.</source>
        <translation>No answer from the licence server.</translation>
    </message>
    <message>
        <source>Ungültige Antwort vom Lizenzserver.</source>
        <translation>Invalid answer from the licence server.</translation>
    </message>
</context>
</TS>
