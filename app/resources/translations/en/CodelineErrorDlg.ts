<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>CodelineErrorDlg</name>
    <message>
        <source>Dorvex - Fehlerhafte Codierzeile</source>
        <translation>Dorvex - incorrect codeline</translation>
    </message>
    <message>
        <source>Codierzeile ist falsch oder unvollständig. Versuch %1 von %2</source>
        <translation>Codeline is wrong or not complete. Trial %1 von %2</translation>
    </message>
    <message>
        <source>Codierzeile hier korrigieren:</source>
        <translation>Codeline is wrong or not complete:</translation>
    </message>
</context>
</TS>
