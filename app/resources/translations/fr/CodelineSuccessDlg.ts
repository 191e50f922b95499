<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CodelineSuccessDlg</name>
    <message>
        <source>Dorvex - Einzahlungsscheine</source>
        <translation>Dorvex - Bulletin</translation>
    </message>
    <message>
        <source>Erkannte Codierzeile:</source>
        <translation>Ligne de codage:</translation>
    </message>
</context>
</TS>
