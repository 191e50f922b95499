<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>StartNotice</name>
    <message>
        <source>Schliessen</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
