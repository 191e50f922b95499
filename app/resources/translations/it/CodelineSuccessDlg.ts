<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>CodelineSuccessDlg</name>
    <message>
        <source>Dorvex - Einzahlungsscheine</source>
        <translation>Dorvex - Bolletino</translation>
    </message>
    <message>
        <source>Erkannte Codierzeile:</source>
        <translation>Riga di codice:</translation>
    </message>
</context>
</TS>
