<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Si è verificato un errore interno.</translation>
    </message>
    <message>
        <source>Das Gerät lässt sich nicht zurücksetzen. Bitte ziehen Sie das USB-Kabel des Geräts aus und stecken Sie es wieder ein, oder schalten Sie das Gerät aus und wieder ein.</source>
        <translation>Non è possibile reimpostare l&apos;apparecchio. Staccate il cavo USB dell&apos;apparecchio e ricollegatelo, oppure spegnete e riaccendete l&apos;apparecchio.</translation>
    </message>
</context>
</TS>
