<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>QrCodeSuccessDlg</name>
    <message>
        <source>Dorvex - Einzahlungsscheine</source>
        <translation>Dorvex - QR Code</translation>
    </message>
    <message>
        <source>Erkannte QR Code Datenfelder:</source>
        <translation>Dati riconosciuti:</translation>
    </message>
    <message>
        <source>Nicht alle Datenfelder konnten dargestellt werden!</source>
        <translation>Non è stato possibile visualizzare tutti i campi dati!</translation>
    </message>
</context>
</TS>
