<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>SettingsDlg</name>
    <message>
        <source>Dorvex Einstellungen</source>
        <translation>Dorvex Einstellungen</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wählen Sie die Sprache für Menüs,
Dialogfelder und Nachrichten</source>
        <translation>Wählen Sie die Sprache für Menüs, Dialogfelder und Nachrichten</translation>
    </message>
    <message>
        <source>Banking</source>
        <translation>Finanzsoftware</translation>
    </message>
    <message>
        <source>Wählen Sie Ihre Zahlungserfassungs-Software bzw. eBanking-Webseite Ihres 
Finanzinstitutes aus:</source>
        <translation>Wählen Sie Ihre bevorzugte E-Banking-Applikation und/oder Finanzsoftware aus</translation>
    </message>
    <message>
        <source>Bild anzeigen</source>
        <translation>Scan anzeigen</translation>
    </message>
    <message>
        <source>Bild in Datei Speichern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dateiname:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Durchsuchen...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auflösung</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>16 Graustufen / 200 DPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>256 Graustufen / 200 DPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>16 Graustufen / 300 DPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>256 Graustufen / 300 DPI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Akustik-Ton</source>
        <translation>Signale</translation>
    </message>
    <message>
        <source>Korrekte Codierzeile</source>
        <translation>Korrekter QR-Code</translation>
    </message>
    <message>
        <source>Fehlerhafte Codierzeile</source>
        <translation>Fehlerhafter QR-Code</translation>
    </message>
    <message>
        <source>Dorvex LED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex Konfigurationsdatei</source>
        <translation>Dorvex Konfigurationsdatei</translation>
    </message>
    <message>
        <source>Die Konfigurationsdatei enthält keine Kreditoren-Software zur Auswahl! Bitte installieren Sie eine aktuelle Konfigurationsdatei</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dateinamen auswählen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bilddatei (*.jpg *.png *.bmp *.tif)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
