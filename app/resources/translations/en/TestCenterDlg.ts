<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>TestCenterDlg</name>
    <message>
        <source>Dorvex Erste Schritte (1/3)</source>
        <translation>Dorvex First Steps</translation>
    </message>
    <message>
        <source>Test Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fertigstellen</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>Ihr Dorvex II übermittelt die eingelesene Codierzeile im gewünschten Datenformat an Ihre
Finanzsoftware (z.B. Sumvance) oder an Ihre E-Banking-Applikation.</source>
        <translation>Your Dorvex transmits the scanned code in the desired data format to your
financial software or to your e-banking application.</translation>
    </message>
    <message>
        <source>Dazu müssen Sie lediglich die von Ihnen eingesetzte Software auswählen:</source>
        <translation>All you need to do is choose the software you use:</translation>
    </message>
    <message>
        <source>Hinweis: Die Ausgabe der eingelesenen Codierzeile erfolgt immer dort, wo der Cursor aktuell steht.
Bei einigen Applikationen muss der Cursor von Ihnen im entsprechenden Datenfeld gesetzt werden.</source>
        <translation>Note: the scanned code is always entered where the cursor currently is.
In some applications you have to place the cursor in the right field yourself.</translation>
    </message>
    <message>
        <source>Beispiel: Manuelle Platzierung des Cursors im Datenfeld neben dem roten Pfeil</source>
        <translation>Example: placing the cursor by hand in the field next to the red arrow</translation>
    </message>
    <message>
        <source>&lt;b&gt;Willkommen im Test Center&lt;/b&gt;</source>
        <translation>&lt;b&gt;Welcome to the Test Center&lt;/b&gt;</translation>
    </message>
    <message>
        <source>So einfach erfassen Sie eine Codierzeile (ESR) oder einen Swiss QR Code (QR-Rechnung)</source>
        <translation>This is how easily you capture a Swiss QR Code (QR-bill)</translation>
    </message>
    <message>
        <source>1.	Positionieren Sie den Cursor am Beginn von diesem Einlesefeld:</source>
        <translation>1.	Place the cursor at the start of this input field:</translation>
    </message>
    <message>
        <source>2.	Legen Sie den Beleg ins Eingabefach vom DorVex
3. 	Einzug des Belegs erfolgt automatisch
4.	Prüfen Sie, ob die Daten in das aktive Lesefeld übertragen wurden
5. 	Test ok? Ihr Gerät ist betriebsbereit.
   	Test nicht ok? Verbindung überprüfen und Test wiederholen</source>
        <translation>2.	Put the slip into the feeder of the Dorvex
3. 	The slip is drawn in automatically
4.	Check that the data arrived in the active input field
5. 	Test ok? Your device is ready.
   	Test not ok? Check the connection and repeat the test</translation>
    </message>
    <message>
        <source>Hilfestellung:</source>
        <translation>Help:</translation>
    </message>
    <message>
        <source>Handbuch</source>
        <translation>Dorvex Support Center</translation>
    </message>
    <message>
        <source>Konto:</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>Referenz-Nr:</source>
        <translation>Reference no:</translation>
    </message>
    <message>
        <source>Betrag:</source>
        <translation>Amount:</translation>
    </message>
    <message>
        <source>&lt;b&gt;Ihr Gerät ist nun betriebsbereit&lt;/b&gt;</source>
        <translation>&lt;b&gt;Your device is now ready&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Kein Swiss QR Code.</source>
        <translation>Not a Swiss QR Code.</translation>
    </message>
    <message>
        <source>Unbekannte Swiss QR Code Version.</source>
        <translation>Unknown Swiss QR Code version.</translation>
    </message>
    <message>
        <source>Sie müssen den Cursor zuerst in das Textfeld setzen!</source>
        <translation>You have to put the cursor into the text field first!</translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Swiss QR Code eingelesen. Der Code beinhaltet folgende Daten:</source>
        <translation>Congratulations! You have read a Swiss QR Code. The code holds the following data:</translation>
    </message>
    <message>
        <source>Gratulation! Sie haben erfolgreich einen Einzahlungsschein eingelesen. Die Codierzeile beinhaltet folgende Daten:</source>
        <translation>Congratulations! You have read a payment slip. The code line holds the following data:</translation>
    </message>
    <message>
        <source>Roter Einzahlungsschein hat keine ReferenzNr.</source>
        <translation>A red payment slip has no reference number.</translation>
    </message>
    <message>
        <source>Code konnte nicht eingelesen werden. Falscher Code oder nicht lesbar. Nochmals versuchen</source>
        <translation>The code could not be read. Wrong code or not readable. Please try again</translation>
    </message>
    <message>
        <source>Keine Zahlungserfassungs-Software ausgewählt</source>
        <translation>No payment software chosen</translation>
    </message>
    <message>
        <source>Sie haben noch keine Zahlungserfassungs-Software ausgewählt. Wählen Sie bitte Ihre Zahlungserfassungs-Software aus.</source>
        <translation>You have not chosen any payment software yet. Please choose your payment software.</translation>
    </message>
    <message>
        <source>Der Dorvex ist eingesteckt und wurde erkannt!</source>
        <translation>The Dorvex is plugged in and was recognised!</translation>
    </message>
    <message>
        <source>Der Dorvex wurde wieder ausgesteckt!</source>
        <translation>The Dorvex was unplugged!</translation>
    </message>
    <message>
        <source>Dorvex Hilfe</source>
        <translation>Dorvex Help</translation>
    </message>
    <message>
        <source>Die Hilfedatei '%1' konnte nicht geöffnet werden</source>
        <translation>The help file '%1' could not be opened</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (2/3)</source>
        <translation>Dorvex First Steps (2/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte (3/3)</source>
        <translation>Dorvex First Steps (3/3)</translation>
    </message>
    <message>
        <source>Dorvex Erste Schritte</source>
        <translation>Dorvex First Steps</translation>
    </message>
    <message>
        <source>Der Dorvex ist noch nicht angeschlossen! Dorvex bitte anschliessen.</source>
        <translation>The Dorvex is not connected yet! Please connect the Dorvex.</translation>
    </message>
    <message>
        <source>Nichts eingelesen</source>
        <translation>Nothing read</translation>
    </message>
    <message>
        <source>Sie haben noch keinen Einzahlungsschein eingelesen. Lesen Sie bitte einen Einzahlungsschein ein.</source>
        <translation>You have not read a payment slip yet. Please read a payment slip.</translation>
    </message>
</context>
</TS>
