<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>TestCenterDlg</name>
    <message>
        <source>Dorvex Erste Schritte (1/3)</source>
        <translation>Dorvex Premiers pas</translation>
    </message>
    <message>
        <source>Test Center</source>
        <translation>Centre de test</translation>
    </message>
    <message>
        <source>Fertigstellen</source>
        <translation>Terminer</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Répéter</translation>
    </message>
    <message>
        <source>Ihr Dorvex II übermittelt die eingelesene Codierzeile im gewünschten Datenformat an Ihre
Finanzsoftware (z.B. Sumvance) oder an Ihre E-Banking-Applikation.</source>
        <translation>Votre Dorvex transmet le code lu dans le format souhaité à votre
logiciel financier ou à votre application d'e-banking.</translation>
    </message>
    <message>
        <source>Dazu müssen Sie lediglich die von Ihnen eingesetzte Software auswählen:</source>
        <translation>Il vous suffit de choisir le logiciel que vous utilisez:</translation>
    </message>
    <message>
        <source>Hinweis: Die Ausgabe der eingelesenen Codierzeile erfolgt immer dort, wo der Cursor aktuell steht.
Bei einigen Applikationen muss der Cursor von Ihnen im entsprechenden Datenfeld gesetzt werden.</source>
        <translation>Remarque: le code lu est toujours saisi là où se trouve le curseur.
Dans certaines applications, vous devez placer le curseur vous-même dans le champ voulu.</translation>
    </message>
    <message>
        <source>Beispiel: Manuelle Platzierung des Cursors im Datenfeld neben dem roten Pfeil</source>
        <translation>Exemple: placement manuel du curseur dans le champ à côté de la flèche rouge</translation>
    </message>
    <message>
        <source>&lt;b&gt;Willkommen im Test Center&lt;/b&gt;</source>
        <translation>&lt;b&gt;Bienvenue au centre de test&lt;/b&gt;</translation>
    </message>
    <message>
        <source>So einfach erfassen Sie eine Codierzeile (ESR) oder einen Swiss QR Code (QR-Rechnung)</source>
        <translation>Voici comment saisir facilement un Swiss QR Code (QR-facture)</translation>
    </message>
    <message>
        <source>1.	Positionieren Sie den Cursor am Beginn von diesem Einlesefeld:</source>
        <translation>1.	Placez le curseur au début de ce champ de saisie:</translation>
    </message>
    <message>
        <source>2.	Legen Sie den Beleg ins Eingabefach vom DorVex
3. 	Einzug des Belegs erfolgt automatisch
4.	Prüfen Sie, ob die Daten in das aktive Lesefeld übertragen wurden
5. 	Test ok? Ihr Gerät ist betriebsbereit.
   	Test nicht ok? Verbindung überprüfen und Test wiederholen</source>
        <translation>2.	Posez le bulletin dans le chargeur du Dorvex
3. 	Le bulletin est entraîné automatiquement
4.	Vérifiez que les données sont arrivées dans le champ actif
5. 	Test ok? Votre appareil est prêt.
   	Test pas ok? Vérifiez la connexion et répétez le test</translation>
    </message>
    <message>
        <source>Hilfestellung:</source>
        <translation>Aide:</translation>
    </message>
    <message>
        <source>Handbuch</source>
        <translation>Centre de support Dorvex</translation>
    </message>
    <message>
        <source>Konto:</source>
        <translation>Compte:</translation>
    </message>
    <message>
        <source>Referenz-Nr:</source>
        <translation>N° de référence:</translation>
    </message>
    <message>
        <source>Betrag:</source>
        <translation>Montant:</translation>
    </message>
    <message>
        <source>&lt;b&gt;Ihr Gerät ist nun betriebsbereit&lt;/b&gt;</source>
        <translation>&lt;b&gt;Votre appareil est maintenant prêt&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Kein Swiss QR Code.</source>
        <translation>Pas un Swiss QR Code.</translation>
    </message>
    <message>
        <source>Unbekannte Swiss QR Code Version.</source>
        <translation>Version inconnue de Swiss QR Code.</translation>
    </message>
    <message>
        <source>Sie müssen den Cursor zuerst in das Textfeld setzen!</source>
        <translation>Vous devez d'abord placer le curseur dans le champ de texte!</translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Swiss QR Code eingelesen. Der Code beinhaltet folgende Daten:</source>
        <translation>Félicitations! Vous avez lu un Swiss QR Code. Le code contient les données suivantes:</translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Einzahlungsschein eingelesen. Die Codierzeile beinhaltet folgende Daten:</source>
        <translation>Félicitations! Vous avez lu un bulletin de versement. La ligne de codage contient les données suivantes:</translation>
    </message>
    <message>
        <source>Roter Einzahlungsschein hat keine ReferenzNr.</source>
        <translation>Un bulletin rouge n'a pas de numéro de référence.</translation>
    </message>
    <message>
        <source>Code konnte nicht eingelesen werden. Falscher Code oder nicht lesbar. Nochmals versuchen</source>
        <translation>Le code n'a pas pu être lu. Code erroné ou illisible. Veuillez réessayer</translation>
    </message>
    <message>
        <source>Keine Zahlungserfassungs-Software ausgewählt</source>
        <translation>Aucun logiciel de paiement choisi</translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungserfassungs-Software aus.</source>
        <translation>Vous n'avez pas encore choisi de logiciel de paiement. Veuillez choisir votre logiciel de paiement.</translation>
    </message>
    <message>
        <source>Der Dorvex ist eingesteckt und wurde erkannt!</source>
        <translation>Le Dorvex est branché et a été reconnu!</translation>
    </message>
    <message>
        <source>Der Dorvex wurde wieder ausgesteckt!</source>
        <translation>Le Dorvex a été débranché!</translation>
    </message>
    <message>
        <source>Dorvex Hilfe</source>
        <translation>Aide Dorvex</translation>
    </message>
    <message>
        <source>Die Hilfedatei '%1' konnte nicht geöffnet werden</source>
        <translation>Le fichier d'aide '%1' n'a pas pu être ouvert</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (2/3)</source>
        <translation>Dorvex Premiers pas (2/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (3/3)</source>
        <translation>Dorvex Premiers pas (3/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte</source>
        <translation>Dorvex Premiers pas</translation>
    </message>
    <message>
        <source>Der Dorvex ist noch nicht angeschlossen! Dorvex bitte anschliessen.</source>
        <translation>Le Dorvex n'est pas encore branché! Veuillez brancher le Dorvex.</translation>
    </message>
    <message>
        <source>Nichts eingelesen</source>
        <translation>Rien lu</translation>
    </message>
    <message>
        <source>Sie haben noch keinen Einzahlungsschein eingelesen. Lesen Sie bitte einen Einzahlungsschein ein.</source>
        <translation>Vous n'avez pas encore lu de bulletin de versement. Veuillez lire un bulletin de versement.</translation>
    </message>
</context>
</TS>
