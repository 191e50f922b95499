<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TypingWatch</name>
    <message>
        <source>Ein anderes Fenster kam in den Vordergrund.</source>
        <translation>Un'altra finestra è passata in primo piano.</translation>
    </message>
    <message>
        <source>Dorvex hat das Eintippen angehalten: %1</source>
        <translation>Dorvex ha interrotto la digitazione: %1</translation>
    </message>
    <message>
        <source>Die Felder des Belegs sind eingetippt, die Tasten danach (etwa Tabulator oder Eingabe) nicht mehr.</source>
        <translation>I campi della polizza sono digitati, i tasti successivi (come Tabulatore o Invio) no.</translation>
    </message>
    <message>
        <source>… und %1 weitere</source>
        <translation>… e altri %1</translation>
    </message>
    <message>
        <source>Nicht oder nur zum Teil eingetippt wurden:</source>
        <translation>Non digitati o digitati solo in parte:</translation>
    </message>
    <message>
        <source>Prüfen Sie, was in Ihrer Zahlungssoftware steht, und lesen Sie den Beleg noch einmal ein.</source>
        <translation>Controlli cosa contiene il Suo software di pagamento e legga di nuovo la polizza.</translation>
    </message>
</context>
</TS>
