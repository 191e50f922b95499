<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CodelineSuccessDlg</name>
    <message>
        <source>Dorvex - Einzahlungsscheine</source>
        <translation>Dorvex Einzahlungsschein</translation>
    </message>
    <message>
        <source>Erkannte Codierzeile:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
