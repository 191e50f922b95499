<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TrayMenu2</name>
    <message>
        <source>Keine Auswahl</source>
        <translation>Aucun choix</translation>
    </message>
</context>
</TS>
