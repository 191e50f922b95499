<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>UpdateChecker</name>
    <message>
        <source>Dorvex Update</source>
        <translation>Aggiornamento Dorvex</translation>
    </message>
    <message>
        <source>Sie sind auf dem neusten Stand!</source>
        <translation>Siete aggiornati!</translation>
    </message>
    <message>
        <source>Ein Update ist verfügbar. Möchten Sie den Dorvex aktualisieren?</source>
        <translation>È disponibile un aggiornamento. Volete aggiornare il Dorvex?</translation>
    </message>
    <message>
        <source>Keine Antwort vom Lizenzserver.</source>
        <translation>Nessuna risposta dal server delle licenze.</translation>
    </message>
    <message>
        <source>Ungültige Antwort vom Lizenzserver.</source>
        <translation>Risposta non valida dal server delle licenze.</translation>
    </message>
</context>
</TS>
