<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>DeviceManager</name>
    <message>
        <source>Dorvex</source>
        <translation>Dorvex</translation>
    </message>
    <message>
        <source>Ein interner Fehler ist aufgetreten.</source>
        <translation>Une erreur interne s'est produite.</translation>
    </message>
    <message>
        <source>Das Gerät lässt sich nicht zurücksetzen. Bitte ziehen Sie das USB-Kabel des Geräts aus und stecken Sie es wieder ein, oder schalten Sie das Gerät aus und wieder ein.</source>
        <translation>L&apos;appareil ne peut pas être réinitialisé. Veuillez débrancher le câble USB de l&apos;appareil et le rebrancher, ou éteindre l&apos;appareil et le rallumer.</translation>
    </message>
</context>
</TS>
