<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>Ostrel::Constants</name>
    <message>
        <source>DarkGreen</source>
        <translation>Dark green</translation>
    </message>
    <message>
        <source>DarkBlue</source>
        <translation>Dark blue</translation>
    </message>
    <message>
        <source>LightCyan</source>
        <translation>Light cyan</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russian</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::MessageBox</name>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Save both</source>
        <translation>Save both</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::WaitWindow</name>
    <message>
        <source>In progress...</source>
        <translation>Moving files...</translation>
    </message>
</context>
</TS>
