<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>SettingsDlg</name>
    <message>
        <source>Dorvex Einstellungen</source>
        <translation>Dorvex Impostazioni</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Lingua</translation>
    </message>
    <message>
        <source>Wählen Sie die Sprache für Menüs,
Dialogfelder und Nachrichten</source>
        <translation>Scegliete la lingua di menu, finestre di dialogo e messaggi</translation>
    </message>
    <message>
        <source>Banking</source>
        <translation>Software finanziario</translation>
    </message>
    <message>
        <source>Wählen Sie Ihre Zahlungserfassungs-Software bzw. eBanking-Webseite Ihres 
Finanzinstitutes aus:</source>
        <translation>Scegliete la vostra applicazione di e-banking e/o il vostro software finanziario</translation>
    </message>
    <message>
        <source>Bild anzeigen</source>
        <translation>Mostra scansione</translation>
    </message>
    <message>
        <source>Bild in Datei Speichern</source>
        <translation>Salva l'immagine in un file</translation>
    </message>
    <message>
        <source>Dateiname:</source>
        <translation>Nome del file:</translation>
    </message>
    <message>
        <source>Durchsuchen...</source>
        <translation>Sfoglia...</translation>
    </message>
    <message>
        <source>Auflösung</source>
        <translation>Qualità</translation>
    </message>
    <message>
        <source>16 Graustufen / 200 DPI</source>
        <translation>16 livelli di grigio / 200 DPI</translation>
    </message>
    <message>
        <source>256 Graustufen / 200 DPI</source>
        <translation>256 livelli di grigio / 200 DPI</translation>
    </message>
    <message>
        <source>16 Graustufen / 300 DPI</source>
        <translation>16 livelli di grigio / 300 DPI</translation>
    </message>
    <message>
        <source>256 Graustufen / 300 DPI</source>
        <translation>256 livelli di grigio / 300 DPI</translation>
    </message>
    <message>
        <source>Akustik-Ton</source>
        <translation>Segnali</translation>
    </message>
    <message>
        <source>Korrekte Codierzeile</source>
        <translation>QR code corretto</translation>
    </message>
    <message>
        <source>Fehlerhafte Codierzeile</source>
        <translation>QR code errato</translation>
    </message>
    <message>
        <source>Dorvex LED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex Konfigurationsdatei</source>
        <translation>Dorvex File di configurazione</translation>
    </message>
    <message>
        <source>Die Konfigurationsdatei enthält keine Kreditoren-Software zur Auswahl! Bitte installieren Sie eine aktuelle Konfigurationsdatei</source>
        <translation>Il file di configurazione non contiene alcun software di pagamento da scegliere! Installate un file di configurazione aggiornato</translation>
    </message>
    <message>
        <source>Dateinamen auswählen</source>
        <translation>Scegliere un nome di file</translation>
    </message>
    <message>
        <source>Bilddatei (*.jpg *.png *.bmp *.tif)</source>
        <translation>File immagine (*.jpg *.png *.bmp *.tif)</translation>
    </message>
</context>
</TS>
