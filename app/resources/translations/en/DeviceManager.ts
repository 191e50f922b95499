<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>An internal error has occurred.</translation>
    </message>
    <message>
        <source>Das Gerät lässt sich nicht zurücksetzen. Bitte ziehen Sie das USB-Kabel des Geräts aus und stecken Sie es wieder ein, oder schalten Sie das Gerät aus und wieder ein.</source>
        <translation>The device cannot be reset. Please unplug the device&apos;s USB cable and plug it in again, or switch the device off and on again.</translation>
    </message>
</context>
</TS>
