<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>DorvexAgent</name>
    <message>
        <source>&amp;Ablage</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Datei Scannen</source>
        <translation>Scanner le fichier</translation>
    </message>
    <message>
        <source>&amp;Einstellungen...</source>
        <translation>&amp;Paramètres</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Info über Dorvex</source>
        <translation>&amp;A propos du Dorvex</translation>
    </message>
    <message>
        <source>&amp;Modus</source>
        <translation>&amp;Mode</translation>
    </message>
    <message>
        <source>&amp;Test Center</source>
        <translation>&amp;Test center</translation>
    </message>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>CTRL+SHIFT+R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Die Zahlungssoftware '%1' ist in der Konfigurationsdatei nicht vorhanden. Wählen Sie bitte eine gültige Zahlungssoftware aus.</source>
        <translation>Le logiciel de paiement '%1' n'existe pas. Veuillez choisir s'il vous plaît votre logiciel de paiement dans le menu paramètres</translation>
    </message>
    <message>
        <source>Dorvex kann keine Tastenanschläge an andere Programme senden: Die Tastatur des Desktops ist nicht erreichbar. Es wird nichts eingetippt.</source>
        <translation>Dorvex ne peut pas envoyer de frappes de touches aux autres programmes : le clavier du bureau n'est pas accessible. Rien n'est saisi.</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Une erreur interne est survenue</translation>
    </message>
    <message>
        <source>IBAN auf ganzer Fläche suchen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IBAN oder QR Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kodierzeile oder QR Code</source>
        <translation>Ligne de codage ou QR Code</translation>
    </message>
    <message>
        <source>Dorvex Bedienungsanleitung anzeigen</source>
        <translation>Afficher le manuel du Dorvex</translation>
    </message>
    <message>
        <source>Dorvex Testcenter ausführen</source>
        <translation>Exécutez le test center du Dorvex</translation>
    </message>
    <message>
        <source>Dorvex beenden</source>
        <translation>Quitter Dorvex</translation>
    </message>
    <message>
        <source>Dorvex konfigurieren</source>
        <translation>Configurez le Dorvex</translation>
    </message>
    <message>
        <source>Sie haben keine Codierzeile eingelesen.</source>
        <translation>Vous n'avez pas lu une ligne de codage</translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungs-Software aus.</source>
        <translation>Vous n'avez pas encore choisi votre logiciel créancier. Veuillez choisir s'il vous plaît votre logiciel créancier dans le menu paramètres</translation>
    </message>
    <message>
        <source>Select File to scan</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
