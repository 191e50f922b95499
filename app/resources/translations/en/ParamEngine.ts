<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ParamEngine</name>
    <message>
        <source>Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.</source>
        <translation>The selected payment software has no output configured for this QR code.</translation>
    </message>
    <message>
        <source>Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben.</source>
        <translation>The QR code does not hold a complete QR-bill. Nothing was typed.</translation>
    </message>
    <message>
        <source>Der Ausdruck &quot;%1&quot; rechnete länger als eine Sekunde und wurde abgebrochen.</source>
        <translation>The expression &quot;%1&quot; ran longer than one second and was stopped.</translation>
    </message>
    <message>
        <source>Der Ausdruck &quot;%1&quot; brauchte mehr als %2 MiB Speicher und wurde abgebrochen.</source>
        <translation>The expression &quot;%1&quot; needed more than %2 MiB of memory and was stopped.</translation>
    </message>
    <message>
        <source>Das Ergebnis des Ausdrucks &quot;%1&quot; ist grösser als %2 Bytes.</source>
        <translation>The result of the expression &quot;%1&quot; is larger than %2 bytes.</translation>
    </message>
</context>
</TS>
