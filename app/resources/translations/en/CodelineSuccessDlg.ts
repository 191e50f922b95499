<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>CodelineSuccessDlg</name>
    <message>
        <source>Dorvex - Einzahlungsscheine</source>
        <translation>Dorvex - Payment slip</translation>
    </message>
    <message>
        <source>Erkannte Codierzeile:</source>
        <translation>Codeline:</translation>
    </message>
</context>
</TS>
