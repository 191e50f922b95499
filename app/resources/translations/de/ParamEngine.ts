<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ParamEngine</name>
    <message>
        <source>Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.</source>
        <translation>Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.</translation>
    </message>
</context>
</TS>
