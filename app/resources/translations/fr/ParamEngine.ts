<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ParamEngine</name>
    <message>
        <source>Die gewählte Kreditoren-Software hat für diesen QR Code keine Ausgabe konfiguriert.</source>
        <translation>Le logiciel de paiement choisi n&apos;a aucune sortie configurée pour ce code QR.</translation>
    </message>
    <message>
        <source>Der QR Code enthält keine vollständige QR-Rechnung. Es wurde nichts eingegeben.</source>
        <translation>Le code QR ne contient pas de QR-facture complète. Rien n&apos;a été saisi.</translation>
    </message>
    <message>
        <source>Der Ausdruck &quot;%1&quot; rechnete länger als eine Sekunde und wurde abgebrochen.</source>
        <translation>L&apos;expression &quot;%1&quot; a calculé plus d&apos;une seconde et a été interrompue.</translation>
    </message>
    <message>
        <source>Der Ausdruck &quot;%1&quot; brauchte mehr als %2 MiB Speicher und wurde abgebrochen.</source>
        <translation>L&apos;expression &quot;%1&quot; a demandé plus de %2 Mio de mémoire et a été interrompue.</translation>
    </message>
    <message>
        <source>Das Ergebnis des Ausdrucks &quot;%1&quot; ist grösser als %2 Bytes.</source>
        <translation>Le résultat de l&apos;expression &quot;%1&quot; dépasse %2 octets.</translation>
    </message>
</context>
</TS>
