<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>TypingWatch</name>
    <message>
        <source>Ein anderes Fenster kam in den Vordergrund.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex hat das Eintippen angehalten: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Die Felder des Belegs sind eingetippt, die Tasten danach (etwa Tabulator oder Eingabe) nicht mehr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>… und %1 weitere</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nicht oder nur zum Teil eingetippt wurden:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prüfen Sie, was in Ihrer Zahlungssoftware steht, und lesen Sie den Beleg noch einmal ein.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
