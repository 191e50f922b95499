<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DorvexAgent</name>
    <message>
        <source>&amp;Ablage</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>&amp;Exit</translation>
    </message>
    <message>
        <source>&amp;Datei Scannen</source>
        <translation>Scan from File</translation>
    </message>
    <message>
        <source>&amp;Einstellungen...</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Info über Dorvex</source>
        <translation>&amp;About Dorvex</translation>
    </message>
    <message>
        <source>&amp;Modus</source>
        <translation>&amp;Mode</translation>
    </message>
    <message>
        <source>&amp;Test Center</source>
        <translation>&amp;Test center</translation>
    </message>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>CTRL+SHIFT+R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Die Zahlungssoftware '%1' ist in der Konfigurationsdatei nicht vorhanden. Wählen Sie bitte eine gültige Zahlungssoftware aus.</source>
        <translation>The payables software '%1' do not exist. Please choose your payables software. You can do this in the settings</translation>
    </message>
    <message>
        <source>Dorvex kann keine Tastenanschläge an andere Programme senden: Die Tastatur des Desktops ist nicht erreichbar. Es wird nichts eingetippt.</source>
        <translation>Dorvex cannot send keystrokes to other programs: the desktop's keyboard cannot be reached. Nothing is typed.</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>An internal error has occured</translation>
    </message>
    <message>
        <source>IBAN auf ganzer Fläche suchen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IBAN oder QR Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kodierzeile oder QR Code</source>
        <translation>Codeline or QR Code</translation>
    </message>
    <message>
        <source>Dorvex Bedienungsanleitung anzeigen</source>
        <translation>Show Dorvex manual</translation>
    </message>
    <message>
        <source>Dorvex Testcenter ausführen</source>
        <translation>Show Dorvex Test Center</translation>
    </message>
    <message>
        <source>Dorvex beenden</source>
        <translation>Quit Dorvex</translation>
    </message>
    <message>
        <source>Dorvex konfigurieren</source>
        <translation>Configure Dorvex</translation>
    </message>
    <message>
        <source>Sie haben keine Codierzeile eingelesen.</source>
        <translation>You didn't read a codeline</translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungs-Software aus.</source>
        <translation>You don't have selected your payables software. Please choose your payables software. You can do this in the settings</translation>
    </message>
    <message>
        <source>Select File to scan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
