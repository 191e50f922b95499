<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TypingRule</name>
    <message>
        <source>Im Vordergrund steht kein Fenster.</source>
        <translation>Nessuna finestra è in primo piano.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht der Desktop, kein Programm.</source>
        <translation>In primo piano c'è il desktop, non un programma.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Fenster von Dorvex.</source>
        <translation>In primo piano c'è una finestra di Dorvex.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation>In primo piano c'è un terminale, dove le righe della polizza potrebbero essere eseguite come comandi.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht das Fenster, aus dem Dorvex gestartet wurde, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation>In primo piano c'è la finestra da cui Dorvex è stato avviato, dove le righe della polizza potrebbero essere eseguite come comandi.</translation>
    </message>
    <message>
        <source>Dorvex kann nicht erkennen, zu welchem Programm das Fenster im Vordergrund gehört, und tippt darum nichts hinein.</source>
        <translation>Dorvex non riesce a riconoscere a quale programma appartenga la finestra in primo piano e quindi non vi digita nulla.</translation>
    </message>
    <message>
        <source>Der Beleg wurde nicht eingetippt: %1 Klicken Sie in das Eingabefeld Ihrer Zahlungssoftware und lesen Sie den Beleg noch einmal ein.</source>
        <translation>La polizza non è stata digitata: %1 Clicchi nel campo di immissione del Suo software di pagamento e legga di nuovo la polizza.</translation>
    </message>
</context>
</TS>
