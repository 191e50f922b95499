<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>CodelineErrorDlg</name>
    <message>
        <source>Dorvex - Fehlerhafte Codierzeile</source>
        <translation>Dorvex - riga di codice scorretta</translation>
    </message>
    <message>
        <source>Codierzeile ist falsch oder unvollständig. Versuch %1 von %2</source>
        <translation>La riga di codice è errata o non completa. Tentativo %1 da %2</translation>
    </message>
    <message>
        <source>Codierzeile hier korrigieren:</source>
        <translation>La riga di codice è errata o non completa:</translation>
    </message>
</context>
</TS>
