<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ParamEngine</name>
    <message>
        <source>Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.</source>
        <translation>Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.</translation>
    </message>
    <message>
        <source>Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
