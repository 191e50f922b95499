<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Ein interner Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>Das Gerät lässt sich nicht zurücksetzen. Bitte ziehen Sie das USB-Kabel des Geräts aus und stecken Sie es wieder ein, oder schalten Sie das Gerät aus und wieder ein.</source>
        <translation>Das Gerät lässt sich nicht zurücksetzen. Bitte ziehen Sie das USB-Kabel des Geräts aus und stecken Sie es wieder ein, oder schalten Sie das Gerät aus und wieder ein.</translation>
    </message>
</context>
</TS>
