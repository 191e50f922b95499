<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QrCodeSuccessDlg</name>
    <message>
        <source>Dorvex - Einzahlungsscheine</source>
        <translation>Dorvex - QR Code</translation>
    </message>
    <message>
        <source>Erkannte QR Code Datenfelder:</source>
        <translation>Données reconnues:</translation>
    </message>
</context>
</TS>
