<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TrayMenu2</name>
    <message>
        <source>Keine Auswahl</source>
        <translation>Nessuna scelta</translation>
    </message>
</context>
</TS>
