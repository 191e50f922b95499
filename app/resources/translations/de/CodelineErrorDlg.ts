<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CodelineErrorDlg</name>
    <message>
        <source>Dorvex - Fehlerhafte Codierzeile</source>
        <translation>Dorvex - Fehlerhafte Codierzeile</translation>
    </message>
    <message>
        <source>Codierzeile ist falsch oder unvollständig. Versuch %1 von %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Codierzeile hier korrigieren:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
