<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TypingWatch</name>
    <message>
        <source>Ein anderes Fenster kam in den Vordergrund.</source>
        <translation>Une autre fenêtre est passée au premier plan.</translation>
    </message>
    <message>
        <source>Dorvex hat das Eintippen angehalten: %1</source>
        <translation>Dorvex a arrêté la saisie : %1</translation>
    </message>
    <message>
        <source>Die Felder des Belegs sind eingetippt, die Tasten danach (etwa Tabulator oder Eingabe) nicht mehr.</source>
        <translation>Les champs du bulletin sont saisis, mais pas les touches qui les suivent (comme Tabulation ou Entrée).</translation>
    </message>
    <message>
        <source>… und %1 weitere</source>
        <translation>… et %1 autres</translation>
    </message>
    <message>
        <source>Nicht oder nur zum Teil eingetippt wurden:</source>
        <translation>Non saisis ou saisis en partie seulement :</translation>
    </message>
    <message>
        <source>Prüfen Sie, was in Ihrer Zahlungssoftware steht, und lesen Sie den Beleg noch einmal ein.</source>
        <translation>Vérifiez ce que contient votre logiciel de paiement et lisez à nouveau le bulletin.</translation>
    </message>
</context>
</TS>
