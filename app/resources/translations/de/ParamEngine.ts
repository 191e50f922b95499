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
    <message>
        <source>Der Ausdruck &quot;%1&quot; rechnete länger als eine Sekunde und wurde abgebrochen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Der Ausdruck &quot;%1&quot; brauchte mehr als %2 MiB Speicher und wurde abgebrochen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Das Ergebnis des Ausdrucks &quot;%1&quot; ist grösser als %2 Bytes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
