<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>StartFile</name>
    <message>
        <source>Die Datei „%1“ gibt es nicht. Es wird nichts eingetippt.</source>
        <translation>Il file «%1» non esiste. Non viene digitato nulla.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht gelesen werden. Es wird nichts eingetippt.</source>
        <translation>Il file «%1» non può essere letto. Non viene digitato nulla.</translation>
    </message>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Dorvex tippt die Rechnung aus „%1“ erst ein, wenn Sie Ihre Zahlungssoftware in den Vordergrund holen: Klicken Sie in ihr Eingabefeld. In ein Terminal, auf den Desktop oder in ein Fenster, aus dem Dorvex gestartet wurde, tippt es nichts.</source>
        <translation>Dorvex digita la fattura di «%1» solo quando porta in primo piano il Suo software di pagamento: clicchi nel suo campo di immissione. Non digita nulla in un terminale, sul desktop né in una finestra da cui Dorvex è stato avviato.</translation>
    </message>
</context>
</TS>
