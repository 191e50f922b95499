<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>SettingsDlg</name>
    <message>
        <source>Dorvex Einstellungen</source>
        <translation>Dorvex Paramètres</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Wählen Sie die Sprache für Menüs,
Dialogfelder und Nachrichten</source>
        <translation>Choisissez la langue des menus, des dialogues et des messages</translation>
    </message>
    <message>
        <source>Banking</source>
        <translation>Logiciel financier</translation>
    </message>
    <message>
        <source>Wählen Sie Ihre Zahlungserfassungs-Software bzw. eBanking-Webseite Ihres 
Finanzinstitutes aus:</source>
        <translation>Choisissez votre application d'e-banking et/ou votre logiciel financier</translation>
    </message>
    <message>
        <source>Bild anzeigen</source>
        <translation>Afficher le scan</translation>
    </message>
    <message>
        <source>Bild in Datei Speichern</source>
        <translation>Enregistrer l'image dans un fichier</translation>
    </message>
    <message>
        <source>Dateiname:</source>
        <translation>Nom du fichier:</translation>
    </message>
    <message>
        <source>Durchsuchen...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Auflösung</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>16 Graustufen / 200 DPI</source>
        <translation>16 niveaux de gris / 200 DPI</translation>
    </message>
    <message>
        <source>256 Graustufen / 200 DPI</source>
        <translation>256 niveaux de gris / 200 DPI</translation>
    </message>
    <message>
        <source>16 Graustufen / 300 DPI</source>
        <translation>16 niveaux de gris / 300 DPI</translation>
    </message>
    <message>
        <source>256 Graustufen / 300 DPI</source>
        <translation>256 niveaux de gris / 300 DPI</translation>
    </message>
    <message>
        <source>Akustik-Ton</source>
        <translation>Signaux</translation>
    </message>
    <message>
        <source>Korrekte Codierzeile</source>
        <translation>QR code correct</translation>
    </message>
    <message>
        <source>Fehlerhafte Codierzeile</source>
        <translation>QR code erroné</translation>
    </message>
    <message>
        <source>Dorvex LED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex Konfigurationsdatei</source>
        <translation>Dorvex Fichier de configuration</translation>
    </message>
    <message>
        <source>Die Konfigurationsdatei enthält keine Kreditoren-Software zur Auswahl! Bitte installieren Sie eine aktuelle Konfigurationsdatei</source>
        <translation>Le fichier de configuration ne contient aucun logiciel de paiement à choisir! Veuillez installer un fichier de configuration actuel</translation>
    </message>
    <message>
        <source>Dateinamen auswählen</source>
        <translation>Choisir un nom de fichier</translation>
    </message>
    <message>
        <source>Bilddatei (*.jpg *.png *.bmp *.tif)</source>
        <translation>Fichier image (*.jpg *.png *.bmp *.tif)</translation>
    </message>
</context>
</TS>
