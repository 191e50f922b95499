<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>DorvexAgent</name>
    <message>
        <source>&amp;Ablage</source>
        <translation>&amp;Archivio</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>&amp;Esci</translation>
    </message>
    <message>
        <source>&amp;Datei Scannen</source>
        <translation>Scansione di file</translation>
    </message>
    <message>
        <source>&amp;Einstellungen...</source>
        <translation>&amp;Impostazioni</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Aiuto</translation>
    </message>
    <message>
        <source>&amp;Info über Dorvex</source>
        <translation>&amp;Informazioni su Dorvex</translation>
    </message>
    <message>
        <source>&amp;Modus</source>
        <translation>&amp;Modo</translation>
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
        <translation>La software di pagamento '%1' non esiste. Pregasi scegliere la Sua software creditori nel menu impostazioni</translation>
    </message>
    <message>
        <source>Dorvex kann keine Tastenanschläge an andere Programme senden: Die Tastatur des Desktops ist nicht erreichbar. Es wird nichts eingetippt.</source>
        <translation>Dorvex non può inviare battute di tasti ad altri programmi: la tastiera del desktop non è raggiungibile. Non viene digitato nulla.</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Un errore interno è apparso</translation>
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
        <translation>Riga di codice o QR Code</translation>
    </message>
    <message>
        <source>Dorvex Bedienungsanleitung anzeigen</source>
        <translation>Monstrare il manuale di Dorvex</translation>
    </message>
    <message>
        <source>Dorvex Testcenter ausführen</source>
        <translation>Eseguire Dorvex Testcenter</translation>
    </message>
    <message>
        <source>Dorvex beenden</source>
        <translation>Esci Dorvex</translation>
    </message>
    <message>
        <source>Dorvex konfigurieren</source>
        <translation>Configurare Dorvex</translation>
    </message>
    <message>
        <source>Sie haben keine Codierzeile eingelesen.</source>
        <translation>Non è stato letto una riga di codice</translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungs-Software aus.</source>
        <translation>Non ha ancora scelto la Sua software creditori. Pregasi scegliere la Sua software creditori nel menu impostazioni</translation>
    </message>
    <message>
        <source>Select File to scan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
