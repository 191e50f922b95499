<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TypingRule</name>
    <message>
        <source>Im Vordergrund steht kein Fenster.</source>
        <translation>Aucune fenêtre n'est au premier plan.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht der Desktop, kein Programm.</source>
        <translation>C'est le bureau qui est au premier plan, pas un programme.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Fenster von Dorvex.</source>
        <translation>Une fenêtre de Dorvex est au premier plan.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht ein Terminal, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation>Un terminal est au premier plan, où les lignes du bulletin pourraient être exécutées comme des commandes.</translation>
    </message>
    <message>
        <source>Im Vordergrund steht das Fenster, aus dem Dorvex gestartet wurde, wo die Zeilen des Belegs als Befehle ausgeführt werden könnten.</source>
        <translation>La fenêtre depuis laquelle Dorvex a été lancé est au premier plan, où les lignes du bulletin pourraient être exécutées comme des commandes.</translation>
    </message>
    <message>
        <source>Dorvex kann nicht erkennen, zu welchem Programm das Fenster im Vordergrund gehört, und tippt darum nichts hinein.</source>
        <translation>Dorvex ne peut pas reconnaître à quel programme appartient la fenêtre au premier plan et n'y saisit donc rien.</translation>
    </message>
    <message>
        <source>Der Beleg wurde nicht eingetippt: %1 Klicken Sie in das Eingabefeld Ihrer Zahlungssoftware und lesen Sie den Beleg noch einmal ein.</source>
        <translation>Le bulletin n'a pas été saisi : %1 Cliquez dans le champ de saisie de votre logiciel de paiement et lisez à nouveau le bulletin.</translation>
    </message>
</context>
</TS>
