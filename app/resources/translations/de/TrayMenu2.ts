<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TrayMenu2</name>
    <message>
        <source>Keine Auswahl</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
