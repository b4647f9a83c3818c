<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Ostrel::Constants</name>
    <message>
        <source>DarkGreen</source>
        <translation>Тёмно-зелёный</translation>
    </message>
    <message>
        <source>DarkBlue</source>
        <translation>Тёмно-синий</translation>
    </message>
    <message>
        <source>LightCyan</source>
        <translation>Светло-голубой</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Английский</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::MessageBox</name>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Save both</source>
        <translation>Сохранить оба</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::WaitWindow</name>
    <message>
        <source>In progress...</source>
        <translation>Перемещение файлов...</translation>
    </message>
</context>
</TS>
