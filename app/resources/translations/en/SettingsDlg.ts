<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>SettingsDlg</name>
    <message>
        <source>Dorvex Einstellungen</source>
        <translation>Dorvex Settings</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Wählen Sie die Sprache für Menüs,
Dialogfelder und Nachrichten</source>
        <translation>Choose the language of menus, dialogs and messages</translation>
    </message>
    <message>
        <source>Banking</source>
        <translation>Financial software</translation>
    </message>
    <message>
        <source>Wählen Sie Ihre Zahlungserfassungs-Software bzw. eBanking-Webseite Ihres 
Finanzinstitutes aus:</source>
        <translation>Choose your preferred e-banking application and/or financial software</translation>
    </message>
    <message>
        <source>Bild anzeigen</source>
        <translation>Show scan</translation>
    </message>
    <message>
        <source>Bild in Datei Speichern</source>
        <translation>Save image to file</translation>
    </message>
    <message>
        <source>Dateiname:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>Durchsuchen...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>Auflösung</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>16 Graustufen / 200 DPI</source>
        <translation>16 grey levels / 200 DPI</translation>
    </message>
    <message>
        <source>256 Graustufen / 200 DPI</source>
        <translation>256 grey levels / 200 DPI</translation>
    </message>
    <message>
        <source>16 Graustufen / 300 DPI</source>
        <translation>16 grey levels / 300 DPI</translation>
    </message>
    <message>
        <source>256 Graustufen / 300 DPI</source>
        <translation>256 grey levels / 300 DPI</translation>
    </message>
    <message>
        <source>Akustik-Ton</source>
        <translation>Signals</translation>
    </message>
    <message>
        <source>Korrekte Codierzeile</source>
        <translation>Correct QR code</translation>
    </message>
    <message>
        <source>Fehlerhafte Codierzeile</source>
        <translation>Faulty QR code</translation>
    </message>
    <message>
        <source>Dorvex LED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex Konfigurationsdatei</source>
        <translation>Dorvex Configuration File</translation>
    </message>
    <message>
        <source>Die Konfigurationsdatei enthält keine Kreditoren-Software zur Auswahl! Bitte installieren Sie eine aktuelle Konfigurationsdatei</source>
        <translation>The configuration file lists no payment software to choose from! Please install a current configuration file</translation>
    </message>
    <message>
        <source>Dateinamen auswählen</source>
        <translation>Choose a file name</translation>
    </message>
    <message>
        <source>Bilddatei (*.jpg *.png *.bmp *.tif)</source>
        <translation>Image file (*.jpg *.png *.bmp *.tif)</translation>
    </message>
</context>
</TS>
