<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>AppPath</name>
    <message>
        <source>Sounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ocr_error.wav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ocr_read.wav</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DorvexConfig.cci</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KrediSWHelp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DorvexHelpDefault.pdf</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dorvex_Benutzerhandbuch_DE_FR_IT_EN.pdf</source>
        <translation>https://support.tramundo.example/it/dorvex/manuale</translation>
    </message>
    <message>
        <source>DorvexESR_de.mpg</source>
        <translation>https://support.tramundo.example/it/dorvex/video</translation>
    </message>
    <message>
        <source>Dorvex Hilfe</source>
        <translation>Guida Dorvex</translation>
    </message>
    <message>
        <source>Die Hilfedatei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar nicht korrekt installiert.</source>
        <translation>Impossibile aprire il file della guida '%1'! L'applicazione non sembra installata correttamente.</translation>
    </message>
    <message>
        <source>Dorvex Video</source>
        <translation>Video Dorvex</translation>
    </message>
    <message>
        <source>Die Video-Datei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar nicht korrekt installiert.</source>
        <translation>Impossibile aprire il file video '%1'! L'applicazione non sembra installata correttamente.</translation>
    </message>
    <message>
        <source>Dorvex Konfigurationsdatei</source>
        <translation>File di configurazione Dorvex</translation>
    </message>
    <message>
        <source>Die Konfigurationsdatei '%1' konnte nicht geöffnet werden! Die Anwendung ist offenbar nicht korrekt installiert.</source>
        <translation>Impossibile aprire il file di configurazione '%1'! L'applicazione non sembra installata correttamente.</translation>
    </message>
</context>
</TS>
