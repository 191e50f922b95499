<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Une erreur interne s'est produite.</translation>
    </message>
</context>
</TS>
