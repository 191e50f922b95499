<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>TrayMenu2</name>
    <message>
        <source>Keine Auswahl</source>
        <translation>None chosen</translation>
    </message>
</context>
</TS>
