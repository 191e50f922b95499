<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DorvexAgent</name>
    <message>
        <source>&amp;Ablage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Datei Scannen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Einstellungen...</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Info über Dorvex</source>
        <translation>&amp;Info über Dorvex</translation>
    </message>
    <message>
        <source>&amp;Modus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Test Center</source>
        <translation type="unfinished"></translation>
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
        <translation>Die Zahlungssoftware '%1' ist in der Konfigurationsdatei nicht vorhanden. Wählen Sie bitte eine gültige Zahlungssoftware aus</translation>
    </message>
    <message>
        <source>Dorvex kann keine Tastenanschläge an andere Programme senden: Die Tastatur des Desktops ist nicht erreichbar. Es wird nichts eingetippt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Ein interner Fehler ist aufgetreten</translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex Bedienungsanleitung anzeigen</source>
        <translation>Dorvex Bedienungsanleitung anzeigen</translation>
    </message>
    <message>
        <source>Dorvex Testcenter ausführen</source>
        <translation>Dorvex Testcenter ausführen</translation>
    </message>
    <message>
        <source>Dorvex beenden</source>
        <translation>Dorvex beenden</translation>
    </message>
    <message>
        <source>Dorvex konfigurieren</source>
        <translation>Dorvex konfigurieren</translation>
    </message>
    <message>
        <source>Sie haben keine Codierzeile eingelesen.</source>
        <translation>Sie haben keine Codierzeile eingelesen</translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungs-Software aus.</source>
        <translation>Sie haben noch keine Zahlungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungs-Software aus</translation>
    </message>
    <message>
        <source>Select File to scan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
