<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>ParamEngine</name>
    <message>
        <source>Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.</source>
        <translation>Il software di pagamento scelto non ha alcuna uscita configurata per questo codice QR.</translation>
    </message>
    <message>
        <source>Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben.</source>
        <translation>Il codice QR non contiene una QR-fattura completa. Non è stato digitato nulla.</translation>
    </message>
    <message>
        <source>Der Ausdruck &quot;%1&quot; rechnete länger als eine Sekunde und wurde abgebrochen.</source>
        <translation>L&apos;espressione &quot;%1&quot; ha calcolato più di un secondo ed è stata interrotta.</translation>
    </message>
    <message>
        <source>Der Ausdruck &quot;%1&quot; brauchte mehr als %2 MiB Speicher und wurde abgebrochen.</source>
        <translation>L&apos;espressione &quot;%1&quot; ha richiesto più di %2 MiB di memoria ed è stata interrotta.</translation>
    </message>
    <message>
        <source>Das Ergebnis des Ausdrucks &quot;%1&quot; ist grösser als %2 Bytes.</source>
        <translation>Il risultato dell&apos;espressione &quot;%1&quot; supera %2 byte.</translation>
    </message>
</context>
</TS>
