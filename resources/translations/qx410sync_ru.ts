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
    <message>
        <source>localization/sn</source>
        <translation>Серийный номер</translation>
    </message>
    <message>
        <source>hardware/hw</source>
        <translation>Версия аппаратной части</translation>
    </message>
    <message>
        <source>firmware/cpu-fw</source>
        <translation>Версия прошивки CPU</translation>
    </message>
    <message>
        <source>firmware/apu-fw</source>
        <translation>Версия прошивки APU</translation>
    </message>
    <message>
        <source>firmware/cpu-boot</source>
        <translation>Версия загрузчика CPU</translation>
    </message>
    <message>
        <source>firmware/apu-boot</source>
        <translation>Версия загрузчика APU</translation>
    </message>
    <message>
        <source>hardware/mac</source>
        <translation>MAC-адрес</translation>
    </message>
    <message>
        <source>Channel plans</source>
        <translation>Частотные планы</translation>
    </message>
    <message>
        <source>Satellite tables</source>
        <translation>Спутники</translation>
    </message>
    <message>
        <source>Satellite LNB</source>
        <translation>Профили LNB</translation>
    </message>
    <message>
        <source>Channel limits</source>
        <translation>Планы допусков</translation>
    </message>
    <message>
        <source>Channel Logs</source>
        <translation>Журналы каналов</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Снимки экрана</translation>
    </message>
    <message>
        <source>RF statistic</source>
        <translation>Статистика RF</translation>
    </message>
    <message>
        <source>IPTV statistic</source>
        <translation>Статистика IPTV</translation>
    </message>
    <message>
        <source>Transport streams</source>
        <translation>Транспортные потоки</translation>
    </message>
    <message>
        <source>MPEG analysis results</source>
        <translation>Результаты анализа MPEG</translation>
    </message>
    <message>
        <source>Video frequency</source>
        <translation>Частота видео</translation>
    </message>
    <message>
        <source>Central frequency</source>
        <translation>Центральная частота</translation>
    </message>
    <message>
        <source>Low frequency</source>
        <translation>Нижняя частота</translation>
    </message>
    <message>
        <source>High frequency</source>
        <translation>Верхняя частота</translation>
    </message>
    <message>
        <source>Audio offset</source>
        <translation>Смещение звука</translation>
    </message>
    <message>
        <source>Audio frequency</source>
        <translation>Частота звука</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation>Полоса</translation>
    </message>
    <message>
        <source>Video bandwidth</source>
        <translation>Полоса видео</translation>
    </message>
    <message>
        <source>Standart</source>
        <translation>Стандарт</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>dBuV</source>
        <translation>дБмкВ</translation>
    </message>
    <message>
        <source>dBmV</source>
        <translation>дБмВ</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>дБм</translation>
    </message>
    <message>
        <source>Analog</source>
        <translation>Аналоговый</translation>
    </message>
    <message>
        <source>Pilot</source>
        <translation>Пилот-сигнал</translation>
    </message>
    <message>
        <source>FM radio</source>
        <translation>FM-радио</translation>
    </message>
    <message>
        <source>Digital</source>
        <translation>Цифровой</translation>
    </message>
    <message>
        <source>DVB-C</source>
        <translation>DVB-C</translation>
    </message>
    <message>
        <source>J.83-B</source>
        <translation>J.83-B</translation>
    </message>
    <message>
        <source>J.83-C</source>
        <translation>J.83-C</translation>
    </message>
    <message>
        <source>DVB-T</source>
        <translation>DVB-T</translation>
    </message>
    <message>
        <source>DVB-T2</source>
        <translation>DVB-T2</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>PAL</source>
        <translation>PAL</translation>
    </message>
    <message>
        <source>SECAM</source>
        <translation>SECAM</translation>
    </message>
    <message>
        <source>NTSC</source>
        <translation>NTSC</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Моно</translation>
    </message>
    <message>
        <source>NICAM</source>
        <translation>NICAM</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Стерео</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Inband</source>
        <translation>В полосе</translation>
    </message>
    <message>
        <source>Outband</source>
        <translation>Вне полосы</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Минимум</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Максимум</translation>
    </message>
    <message>
        <source>All channels maximal level difference, dB</source>
        <translation>Максимальная разница уровней всех каналов, дБ</translation>
    </message>
    <message>
        <source>Analog to digital channels level difference, dB</source>
        <translation>Разница уровней аналоговых и цифровых каналов, дБ</translation>
    </message>
    <message>
        <source>Adjacent channels level difference, dB</source>
        <translation>Разница уровней соседних каналов, дБ</translation>
    </message>
    <message>
        <source>Video level, %1</source>
        <translation>Уровень видео, %1</translation>
    </message>
    <message>
        <source>Video/Audio#1 difference value, dB</source>
        <translation>Разница видео/звук 1, дБ</translation>
    </message>
    <message>
        <source>Video/Audio#2 difference value, dB</source>
        <translation>Разница видео/звук 2, дБ</translation>
    </message>
    <message>
        <source>Video/Audio-NICAM difference value, dB</source>
        <translation>Разница видео/NICAM, дБ</translation>
    </message>
    <message>
        <source>SNR, dB</source>
        <translation>ОСШ, дБ</translation>
    </message>
    <message>
        <source>Level, %1</source>
        <translation>Уровень, %1</translation>
    </message>
    <message>
        <source>Power, %1</source>
        <translation>Мощность, %1</translation>
    </message>
    <message>
        <source>MER/QAM64, dB</source>
        <translation>MER/QAM64, дБ</translation>
    </message>
    <message>
        <source>MER/QAM128, dB</source>
        <translation>MER/QAM128, дБ</translation>
    </message>
    <message>
        <source>MER/QAM256, dB</source>
        <translation>MER/QAM256, дБ</translation>
    </message>
    <message>
        <source>preBER</source>
        <translation>preBER</translation>
    </message>
    <message>
        <source>MER/QPSK, dB</source>
        <translation>MER/QPSK, дБ</translation>
    </message>
    <message>
        <source>MER/QAM16, dB</source>
        <translation>MER/QAM16, дБ</translation>
    </message>
    <message>
        <source>CBER</source>
        <translation>CBER</translation>
    </message>
    <message>
        <source>VBER</source>
        <translation>VBER</translation>
    </message>
    <message>
        <source>LBER</source>
        <translation>LBER</translation>
    </message>
    <message>
        <source>Orbital position</source>
        <translation>Орбитальная позиция</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Transponders count</source>
        <translation>Число транспондеров</translation>
    </message>
    <message>
        <source>Modification date</source>
        <translation>Дата изменения</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>Polarization</source>
        <translation>Поляризация</translation>
    </message>
    <message>
        <source>Symbol rate</source>
        <translation>Символьная скорость</translation>
    </message>
    <message>
        <source>FEC</source>
        <translation>FEC</translation>
    </message>
    <message>
        <source>Modulation</source>
        <translation>Модуляция</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>&lt;Unknown&gt;</source>
        <translation>&lt;неизвестно&gt;</translation>
    </message>
    <message>
        <source>DVB-S</source>
        <translation>DVB-S</translation>
    </message>
    <message>
        <source>DVB-S2</source>
        <translation>DVB-S2</translation>
    </message>
    <message>
        <source>PLS</source>
        <translation>PLS</translation>
    </message>
    <message>
        <source>DLNB IF</source>
        <translation>ПЧ DLNB</translation>
    </message>
    <message>
        <source>LNB type</source>
        <translation>Тип LNB</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Спутник</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Heterodyne selecting</source>
        <translation>Выбор гетеродина</translation>
    </message>
    <message>
        <source>Polarization selecting</source>
        <translation>Выбор поляризации</translation>
    </message>
    <message>
        <source>Swith order</source>
        <translation>Порядок переключения</translation>
    </message>
    <message>
        <source>DiSEqC 1.0 switch input</source>
        <translation>Вход переключателя DiSEqC 1.0</translation>
    </message>
    <message>
        <source>DiSEqC 1.1 switch input</source>
        <translation>Вход переключателя DiSEqC 1.1</translation>
    </message>
    <message>
        <source>Tone burst switch input</source>
        <translation>Вход переключателя Tone burst</translation>
    </message>
    <message>
        <source>Slot number</source>
        <translation>Номер слота</translation>
    </message>
    <message>
        <source>Slot 1</source>
        <translation>Слот 1</translation>
    </message>
    <message>
        <source>Slot 2</source>
        <translation>Слот 2</translation>
    </message>
    <message>
        <source>Slot 3</source>
        <translation>Слот 3</translation>
    </message>
    <message>
        <source>Slot 4</source>
        <translation>Слот 4</translation>
    </message>
    <message>
        <source>Slot 5</source>
        <translation>Слот 5</translation>
    </message>
    <message>
        <source>Slot 6</source>
        <translation>Слот 6</translation>
    </message>
    <message>
        <source>Slot 7</source>
        <translation>Слот 7</translation>
    </message>
    <message>
        <source>Slot 8</source>
        <translation>Слот 8</translation>
    </message>
    <message>
        <source>LNB with 1 LO</source>
        <translation>LNB с 1 гетеродином</translation>
    </message>
    <message>
        <source>LNB with 2 LO</source>
        <translation>LNB с 2 гетеродинами</translation>
    </message>
    <message>
        <source>LNB with 3 LO</source>
        <translation>LNB с 3 гетеродинами</translation>
    </message>
    <message>
        <source>LNB with 4 LO</source>
        <translation>LNB с 4 гетеродинами</translation>
    </message>
    <message>
        <source>SCR LNB</source>
        <translation>SCR LNB</translation>
    </message>
    <message>
        <source>DLNB</source>
        <translation>DLNB</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Вручную</translation>
    </message>
    <message>
        <source>0/22 kHz</source>
        <translation>0/22 кГц</translation>
    </message>
    <message>
        <source>DiSEqC</source>
        <translation>DiSEqC</translation>
    </message>
    <message>
        <source>1st LO</source>
        <translation>1-й гетеродин</translation>
    </message>
    <message>
        <source>2nd LO</source>
        <translation>2-й гетеродин</translation>
    </message>
    <message>
        <source>3rd LO</source>
        <translation>3-й гетеродин</translation>
    </message>
    <message>
        <source>4th LO</source>
        <translation>4-й гетеродин</translation>
    </message>
    <message>
        <source>Without control</source>
        <translation>Без управления</translation>
    </message>
    <message>
        <source>13/18 V</source>
        <translation>13/18 В</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>LNB-&gt;TB-&gt;1.1-&gt;1.0</source>
        <translation>LNB-&gt;TB-&gt;1.1-&gt;1.0</translation>
    </message>
    <message>
        <source>LNB-&gt;TB-&gt;1.0-&gt;1.1</source>
        <translation>LNB-&gt;TB-&gt;1.0-&gt;1.1</translation>
    </message>
    <message>
        <source>LNB 1</source>
        <translation>LNB 1</translation>
    </message>
    <message>
        <source>LNB 2</source>
        <translation>LNB 2</translation>
    </message>
    <message>
        <source>LNB 3</source>
        <translation>LNB 3</translation>
    </message>
    <message>
        <source>LNB 4</source>
        <translation>LNB 4</translation>
    </message>
    <message>
        <source>LNB 5</source>
        <translation>LNB 5</translation>
    </message>
    <message>
        <source>LNB 6</source>
        <translation>LNB 6</translation>
    </message>
    <message>
        <source>LNB 7</source>
        <translation>LNB 7</translation>
    </message>
    <message>
        <source>LNB 8</source>
        <translation>LNB 8</translation>
    </message>
    <message>
        <source>LNB 9</source>
        <translation>LNB 9</translation>
    </message>
    <message>
        <source>LNB 10</source>
        <translation>LNB 10</translation>
    </message>
    <message>
        <source>LNB 11</source>
        <translation>LNB 11</translation>
    </message>
    <message>
        <source>LNB 12</source>
        <translation>LNB 12</translation>
    </message>
    <message>
        <source>LNB 13</source>
        <translation>LNB 13</translation>
    </message>
    <message>
        <source>LNB 14</source>
        <translation>LNB 14</translation>
    </message>
    <message>
        <source>LNB 15</source>
        <translation>LNB 15</translation>
    </message>
    <message>
        <source>LNB 16</source>
        <translation>LNB 16</translation>
    </message>
    <message>
        <source>LNB A</source>
        <translation>LNB A</translation>
    </message>
    <message>
        <source>LNB B</source>
        <translation>LNB B</translation>
    </message>
    <message>
        <source>LO frequency</source>
        <translation>Частота гетеродина</translation>
    </message>
    <message>
        <source>Band minimal frequency</source>
        <translation>Нижняя частота диапазона</translation>
    </message>
    <message>
        <source>Band maximal frequency</source>
        <translation>Верхняя частота диапазона</translation>
    </message>
    <message>
        <source>LO selecting</source>
        <translation>Выбор гетеродина</translation>
    </message>
    <message>
        <source>V/H or R/L</source>
        <translation>V/H или R/L</translation>
    </message>
    <message>
        <source>V (13 V)</source>
        <translation>V (13 В)</translation>
    </message>
    <message>
        <source>H (18 V)</source>
        <translation>H (18 В)</translation>
    </message>
    <message>
        <source>L (18 V)</source>
        <translation>L (18 В)</translation>
    </message>
    <message>
        <source>R (13 V)</source>
        <translation>R (13 В)</translation>
    </message>
    <message>
        <source>Low (DiSEqC)</source>
        <translation>Нижний (DiSEqC)</translation>
    </message>
    <message>
        <source>High (DiSEqC)</source>
        <translation>Верхний (DiSEqC)</translation>
    </message>
    <message>
        <source>Low (0 kHz)</source>
        <translation>Нижний (0 кГц)</translation>
    </message>
    <message>
        <source>High (22 kHz)</source>
        <translation>Верхний (22 кГц)</translation>
    </message>
    <message>
        <source>Satellite 1</source>
        <translation>Спутник 1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::ChPlanFile</name>
    <message>
        <source>Channel Plan 1</source>
        <translation>Частотный план 1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::ChPlanModel</name>
    <message>
        <source>Channel</source>
        <translation>Канал</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>FM</source>
        <translation>FM</translation>
    </message>
    <message>
        <source>ch</source>
        <translation>к</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::ChannelModel</name>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Частота</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>Standart</source>
        <translation>Стандарт</translation>
    </message>
    <message>
        <source>Color system</source>
        <translation>Система цветности</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Звук</translation>
    </message>
    <message>
        <source>Audio-2 offset</source>
        <translation>Смещение звука 2</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation>Полоса</translation>
    </message>
    <message>
        <source>SNR method</source>
        <translation>Метод измерения ОСШ</translation>
    </message>
    <message>
        <source>Noise bandwidth</source>
        <translation>Полоса шума</translation>
    </message>
    <message>
        <source>Noise offset</source>
        <translation>Смещение шума</translation>
    </message>
    <message>
        <source>Constellation</source>
        <translation>Созвездие</translation>
    </message>
    <message>
        <source>Symbol rate</source>
        <translation>Символьная скорость</translation>
    </message>
    <message>
        <source> FM</source>
        <translation> FM</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::DeviceList</name>
    <message>
        <source>&lt;unknown&gt;</source>
        <translation>&lt;неизвестно&gt;</translation>
    </message>
    <message>
        <source>Drive %1</source>
        <translation>Диск %1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::File</name>
    <message>
        <source>File size: %1 bytes
Modified: %2</source>
        <comment>file tooltip</comment>
        <translation>Размер файла: %1 байт
Изменён: %2</translation>
    </message>
    <message>
        <source>Saving file: %1</source>
        <comment>operation description</comment>
        <translation>Сохранение файла: %1</translation>
    </message>
    <message>
        <source>Opening file: %1</source>
        <comment>operation description</comment>
        <translation>Открытие файла: %1</translation>
    </message>
    <message>
        <source>unknown</source>
        <comment>file tooltip</comment>
        <translation>неизвестно</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::LmPlanFile</name>
    <message>
        <source>Limit Plan 1</source>
        <translation>План допусков 1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::LmPlanModel</name>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::LnbFile</name>
    <message>
        <source>New LNB</source>
        <translation>Новый LNB</translation>
    </message>
    <message>
        <source>The oscillator bands of LNB %1 do not fit the IF range of 950 to 2150 MHz.</source>
        <translation>Диапазоны гетеродинов LNB %1 не укладываются в диапазон ПЧ от 950 до 2150 МГц.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>Не удалось записать файл.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::SatelliteModel</name>
    <message>
        <source>W</source>
        <translation>з.д.</translation>
    </message>
    <message>
        <source>E</source>
        <translation>в.д.</translation>
    </message>
    <message>
        <source>&lt;Unknown&gt;</source>
        <translation>&lt;неизвестно&gt;</translation>
    </message>
    <message>
        <source>%1 MHz</source>
        <translation>%1 МГц</translation>
    </message>
    <message>
        <source>%1 kSps</source>
        <translation>%1 ксим/с</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::Section</name>
    <message>
        <source>Reading section: %1</source>
        <comment>operation description</comment>
        <translation>Чтение файлов: %1</translation>
    </message>
    <message>
        <source>Copying %1 to %2</source>
        <comment>operation description</comment>
        <translation>Копирование из %1 в %2</translation>
    </message>
    <message>
        <source>Moving %1 to %2</source>
        <comment>operation description</comment>
        <translation>Перемещение из %1 в %2</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::Storage</name>
    <message>
        <source>Downloading results:</source>
        <comment>operation description</comment>
        <translation>Перенос результатов:</translation>
    </message>
    <message>
        <source>%1 (does not answer)</source>
        <comment>pane text</comment>
        <translation>%1 (не отвечает)</translation>
    </message>
</context>
<context>
    <name>Ostrel::Units</name>
    <message>
        <source>GHz</source>
        <translation>ГГц</translation>
    </message>
    <message>
        <source>MHz</source>
        <translation>МГц</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>кГц</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Гц</translation>
    </message>
    <message>
        <source>MW</source>
        <translation>МВт</translation>
    </message>
    <message>
        <source>kW</source>
        <translation>кВт</translation>
    </message>
    <message>
        <source>W</source>
        <translation>Вт</translation>
    </message>
    <message>
        <source>mW</source>
        <translation>мВт</translation>
    </message>
    <message>
        <source>km</source>
        <translation>км</translation>
    </message>
    <message>
        <source>m</source>
        <translation>м</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>см</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>мм</translation>
    </message>
    <message>
        <source>mi</source>
        <translation>миля</translation>
    </message>
    <message>
        <source>ft</source>
        <translation>фут</translation>
    </message>
    <message>
        <source>in</source>
        <translation>дюйм</translation>
    </message>
    <message>
        <source>s</source>
        <translation>с</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>мс</translation>
    </message>
    <message>
        <source>µs</source>
        <translation>мкс</translation>
    </message>
    <message>
        <source>ns</source>
        <translation>нс</translation>
    </message>
    <message>
        <source>ps</source>
        <translation>пс</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>rad</source>
        <translation>рад</translation>
    </message>
    <message>
        <source>MΩ</source>
        <translation>МОм</translation>
    </message>
    <message>
        <source>kΩ</source>
        <translation>кОм</translation>
    </message>
    <message>
        <source>Ω</source>
        <translation>Ом</translation>
    </message>
    <message>
        <source>kS</source>
        <translation>кСм</translation>
    </message>
    <message>
        <source>S</source>
        <translation>См</translation>
    </message>
    <message>
        <source>mS</source>
        <translation>мСм</translation>
    </message>
    <message>
        <source>F</source>
        <translation>Ф</translation>
    </message>
    <message>
        <source>mF</source>
        <translation>мФ</translation>
    </message>
    <message>
        <source>µF</source>
        <translation>мкФ</translation>
    </message>
    <message>
        <source>nF</source>
        <translation>нФ</translation>
    </message>
    <message>
        <source>pF</source>
        <translation>пФ</translation>
    </message>
    <message>
        <source>H</source>
        <translation>Гн</translation>
    </message>
    <message>
        <source>mH</source>
        <translation>мГн</translation>
    </message>
    <message>
        <source>µH</source>
        <translation>мкГн</translation>
    </message>
    <message>
        <source>nH</source>
        <translation>нГн</translation>
    </message>
    <message>
        <source>pH</source>
        <translation>пГн</translation>
    </message>
    <message>
        <source>MSps</source>
        <translation>Мсим/с</translation>
    </message>
    <message>
        <source>kSps</source>
        <translation>ксим/с</translation>
    </message>
    <message>
        <source>Sps</source>
        <translation>сим/с</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>дБм</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::AboutDeviceDialog</name>
    <message>
        <source>About device</source>
        <translation>О приборе</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::AboutDialog</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Версия:</translation>
    </message>
    <message>
        <source>https://www.example.com/</source>
        <translation>https://www.example.com/</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::AddChannelDialog</name>
    <message>
        <source>Add new channel</source>
        <comment>dialog title</comment>
        <translation>Новый канал</translation>
    </message>
    <message>
        <source>Single channel</source>
        <comment>radio button</comment>
        <translation>Один канал</translation>
    </message>
    <message>
        <source>Several channels</source>
        <comment>radio button</comment>
        <translation>Группа каналов</translation>
    </message>
    <message>
        <source>Channel from</source>
        <comment>field label</comment>
        <translation>С канала</translation>
    </message>
    <message>
        <source>Channel to</source>
        <comment>field label</comment>
        <translation>По канал</translation>
    </message>
    <message>
        <source>Channels count</source>
        <comment>field label</comment>
        <translation>Количество каналов</translation>
    </message>
    <message>
        <source>Gaps between channels</source>
        <comment>check box</comment>
        <translation>Через один</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>dialog title</comment>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>%1 of the %2 requested channels could not be added.</source>
        <comment>dialog message</comment>
        <translation>Не удалось добавить %1 из %2 запрошенных каналов.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::AddTransponderDialog</name>
    <message>
        <source>Add new transponder</source>
        <comment>window title</comment>
        <translation>Новый транспондер</translation>
    </message>
    <message>
        <source>Add new transponder</source>
        <comment>dialog title</comment>
        <translation>Новый транспондер</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::ChPlanParameterDelegate</name>
    <message>
        <source>6 MHz</source>
        <translation>6 МГц</translation>
    </message>
    <message>
        <source>7 MHz</source>
        <translation>7 МГц</translation>
    </message>
    <message>
        <source>8 MHz</source>
        <translation>8 МГц</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::ChPlanView</name>
    <message>
        <source>Channel Plan name:</source>
        <translation>Имя частотного плана:</translation>
    </message>
    <message>
        <source>Add new channels [Ctrl+N]</source>
        <translation>Добавить каналы [Ctrl+N]</translation>
    </message>
    <message>
        <source>Remove selected channels [Del]</source>
        <translation>Удалить выбранные каналы [Del]</translation>
    </message>
    <message>
        <source>Remove all channels [Ctrl+X]</source>
        <translation>Удалить все каналы [Ctrl+X]</translation>
    </message>
    <message>
        <source>Information about channels [Ctrl+I]</source>
        <translation>Сведения о частотном плане [Ctrl+I]</translation>
    </message>
    <message>
        <source>Edit current channel [Enter]</source>
        <translation>Изменить выбранный канал [Enter]</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <comment>dialog title</comment>
        <translation>Ошибка операции</translation>
    </message>
    <message>
        <source>Can&apos;t create new channel</source>
        <translation>Не удалось добавить канал</translation>
    </message>
    <message>
        <source>Channel type</source>
        <translation>Тип канала</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Число каналов</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить канал</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить канал</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить канал</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::CommandGate</name>
    <message>
        <source>A command is running. Try again once it has ended.</source>
        <comment>notifyMessage</comment>
        <translation>Выполняется другая операция. Повторите попытку, когда она завершится.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::ConfigurationDialog</name>
    <message>
        <source>Configuration</source>
        <comment>window title</comment>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Configuration</source>
        <comment>dialog title</comment>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Tv system</source>
        <comment>field label</comment>
        <translation>Шаблон ТВ-каналов</translation>
    </message>
    <message>
        <source>Level units</source>
        <comment>field label</comment>
        <translation>Единицы уровня</translation>
    </message>
    <message>
        <source>Language</source>
        <comment>field label</comment>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Style</source>
        <comment>field label</comment>
        <translation>Стиль</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>field label</comment>
        <translation>Размер шрифта</translation>
    </message>
    <message>
        <source>Changes will be applyed after restart</source>
        <comment>dialog title</comment>
        <translation>Изменения вступят в силу после перезапуска</translation>
    </message>
    <message>
        <source>Restart program now (unsaved file changes will be lost) ?</source>
        <comment>dialog message</comment>
        <translation>Перезапустить программу сейчас? Перед перезапуском программа предложит сохранить изменённые файлы.</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>dialog title</comment>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>The program could not be started again. Start it again yourself to apply the changes.</source>
        <comment>dialog message</comment>
        <translation>Не удалось запустить программу заново. Запустите её сами, чтобы применить изменения.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::CsvFileView</name>
    <message>
        <source>Open with default app</source>
        <translation>Открыть в программе по умолчанию</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::DeviceWait</name>
    <message>
        <source>Waiting for a device to answer. Try again in a moment.</source>
        <comment>notifyMessage</comment>
        <translation>Ожидается ответ устройства. Повторите чуть позже.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::EditChannelDialog</name>
    <message>
        <source>Edit channel</source>
        <comment>window title</comment>
        <translation>Редактирование канала</translation>
    </message>
    <message>
        <source>Edit channel</source>
        <comment>dialog title</comment>
        <translation>Редактирование канала</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::EditTransponderDialog</name>
    <message>
        <source>Edit transponder</source>
        <comment>dialog title</comment>
        <translation>Параметры транспондера</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FileListView</name>
    <message>
        <source>Uninitialized device</source>
        <translation>Диск не инициализирован</translation>
    </message>
    <message>
        <source>Try to initialize?</source>
        <translation>Инициализировать диск?</translation>
    </message>
    <message>
        <source>Can&apos;t initialize device</source>
        <translation>Не удалось инициализировать диск</translation>
    </message>
    <message>
        <source>The device does not answer.</source>
        <comment>pane text</comment>
        <translation>Устройство не отвечает.</translation>
    </message>
    <message>
        <source>The section could not be read whole.</source>
        <comment>pane text</comment>
        <translation>Раздел не удалось прочитать целиком.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FileOpening</name>
    <message>
        <source>Can&apos;t open</source>
        <comment>dialog title</comment>
        <translation>Не удаётся открыть</translation>
    </message>
    <message>
        <source>The device does not answer.</source>
        <comment>dialog message</comment>
        <translation>Устройство не отвечает.</translation>
    </message>
    <message>
        <source>No application could open the file&lt;br/&gt;%1</source>
        <comment>notifyMessage</comment>
        <translation>Нет приложения, чтобы открыть файл&lt;br/&gt;%1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FileView</name>
    <message>
        <source>Save file [%1]</source>
        <comment>button tooltip</comment>
        <translation>Сохранить файл [%1]</translation>
    </message>
    <message>
        <source>Reload file [%1]</source>
        <comment>button tooltip</comment>
        <translation>Отменить изменения [%1]</translation>
    </message>
    <message>
        <source>Can&apos;t save</source>
        <comment>dialog title</comment>
        <translation>Не удалось сохранить файл</translation>
    </message>
    <message>
        <source>Device for this file was disconnected.&lt;br&gt;Changes won&apos;t save.</source>
        <comment>dialog message</comment>
        <translation>Прибор отключён.&lt;br&gt;Изменения не будут сохранены.</translation>
    </message>
    <message>
        <source>File was modified</source>
        <comment>dialog title</comment>
        <translation>Файл изменён</translation>
    </message>
    <message>
        <source>Save?</source>
        <comment>dialog message</comment>
        <translation>Сохранить изменения?</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>dialog title</comment>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; wasn&apos;t save.</source>
        <comment>dialog message</comment>
        <translation>Не удалось сохранить файл «%1»</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; was successfully saved.</source>
        <translation>Файл «%1» сохранён</translation>
    </message>
    <message>
        <source>Reload?</source>
        <comment>dialog title</comment>
        <translation>Отменить изменения</translation>
    </message>
    <message>
        <source>Discard all changes and reload file?</source>
        <comment>dialog message</comment>
        <translation>Отменить все изменения и перечитать файл?</translation>
    </message>
    <message>
        <source>Can&apos;t reload</source>
        <comment>dialog title</comment>
        <translation>Не удалось отменить изменения</translation>
    </message>
    <message>
        <source>Device for this file was disconnected.</source>
        <comment>dialog message</comment>
        <translation>Прибор отключён.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; wasn&apos;t save.
Check entered values</source>
        <translation>Файл «%1» не сохранён.
Проверьте введённые значения</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; can&apos;t be read.</source>
        <comment>dialog message</comment>
        <translation>Не удаётся прочитать файл «%1».</translation>
    </message>
    <message>
        <source>File was changed</source>
        <comment>dialog title</comment>
        <translation>Файл изменён</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; was changed on its drive after it was opened here.&lt;br&gt;Overwrite it with this version?</source>
        <comment>dialog message</comment>
        <translation>Файл «%1» изменён на своём носителе после того, как был открыт здесь.&lt;br&gt;Записать поверх него эту версию?</translation>
    </message>
    <message>
        <source>The device does not answer. Your changes are kept.</source>
        <comment>dialog message</comment>
        <translation>Устройство не отвечает. Ваши изменения не потеряны.</translation>
    </message>
    <message>
        <source>(deleted)</source>
        <comment>tab text</comment>
        <translation>(удалён)</translation>
    </message>
    <message>
        <source>The last save of &quot;%1&quot; did not end in time: the file on its drive may hold that save or not.&lt;br&gt;Overwrite it with this version?</source>
        <comment>dialog message</comment>
        <translation>Последнее сохранение &quot;%1&quot; не завершилось вовремя: файл на диске может содержать его, а может и нет.&lt;br&gt;Перезаписать его этой версией?</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FrequencySpinBox</name>
    <message>
        <source> MHz</source>
        <translation> МГц</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LmPlanParameterDelegate</name>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LmPlanView</name>
    <message>
        <source>Channel limit name:</source>
        <translation>Имя плана допусков:</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Analog channels</source>
        <translation>Аналоговые каналы</translation>
    </message>
    <message>
        <source>Pilot-signals</source>
        <translation>Пилот-сигналы</translation>
    </message>
    <message>
        <source>FM radio</source>
        <translation>FM-радио</translation>
    </message>
    <message>
        <source>Digital channels</source>
        <translation>Цифровые каналы</translation>
    </message>
    <message>
        <source>DVB-C/J.83 channels</source>
        <translation>Каналы DVB-C/J.83</translation>
    </message>
    <message>
        <source>DVB-T channels</source>
        <translation>Каналы DVB-T</translation>
    </message>
    <message>
        <source>DVB-T2 channels</source>
        <translation>Каналы DVB-T2</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbCfgDelegate</name>
    <message>
        <source> MHz</source>
        <translation> МГц</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbCfgLoDelegate</name>
    <message>
        <source> MHz</source>
        <translation> МГц</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbCfgView</name>
    <message>
        <source>Common</source>
        <translation>Профиль</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Спутник</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя спутника:</translation>
    </message>
    <message>
        <source>Orbital position:</source>
        <translation>Орбитальная позиция:</translation>
    </message>
    <message>
        <source>Change LNB type</source>
        <translation>Выбрать тип LNB</translation>
    </message>
    <message>
        <source>Change satellite</source>
        <translation>Выбрать спутник</translation>
    </message>
    <message>
        <source>Show main satellite settings</source>
        <translation>Сведения о спутнике</translation>
    </message>
    <message>
        <source>Add new transponder</source>
        <translation>Добавить транспондер</translation>
    </message>
    <message>
        <source>Remove transponder</source>
        <translation>Удалить выбранный транспондер</translation>
    </message>
    <message>
        <source>Edit transponder</source>
        <translation>Изменить выбранный транспондер</translation>
    </message>
    <message>
        <source>Select LNB type:</source>
        <translation>Выберите тип LNB:</translation>
    </message>
    <message>
        <source>Select satellite:</source>
        <translation>Выберите спутник:</translation>
    </message>
    <message>
        <source>Failed</source>
        <comment>dialog title</comment>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Can&apos;t create new transponder</source>
        <comment>dialog message</comment>
        <translation>Не удалось добавить транспондер</translation>
    </message>
    <message>
        <source>Add</source>
        <comment>contextmenu item</comment>
        <translation>Добавить транспондер</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>contextmenu item</comment>
        <translation>Изменить транспондер</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>contextmenu item</comment>
        <translation>Удалить транспондер</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbView</name>
    <message>
        <source>Name:</source>
        <translation>Имя профиля LNB:</translation>
    </message>
    <message>
        <source>Add new LNB</source>
        <translation>Добавить LNB</translation>
    </message>
    <message>
        <source>Remove last LNB</source>
        <translation>Удалить последний LNB</translation>
    </message>
    <message>
        <source>LNB</source>
        <translation>LNB</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::MainWindow</name>
    <message>
        <source>Devices</source>
        <translation>Внешние устройства</translation>
    </message>
    <message>
        <source>Create new file [Ctrl+N]</source>
        <translation>Создать файл [Ctrl+N]</translation>
    </message>
    <message>
        <source>Delete selected file(s) [Del]</source>
        <translation>Удалить выбранные файлы [Del]</translation>
    </message>
    <message>
        <source>My PC</source>
        <translation>Мой компьютер</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>About Qt</source>
        <translation>О Qt</translation>
    </message>
    <message>
        <source>Close file</source>
        <translation>Закрыть файл</translation>
    </message>
    <message>
        <source>Next file</source>
        <translation>Следующий файл</translation>
    </message>
    <message>
        <source>Previous file</source>
        <translation>Предыдущий файл</translation>
    </message>
    <message>
        <source>Close current file</source>
        <translation>Закрыть текущий файл</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <comment>dialog title</comment>
        <translation>Выйти из программы?</translation>
    </message>
    <message>
        <source>Some files have unsaved changes. Save?</source>
        <comment>dialog message</comment>
        <translation>В некоторых файлах есть несохранённые изменения. Сохранить?</translation>
    </message>
    <message>
        <source>Some files could not be saved.</source>
        <comment>dialog message</comment>
        <translation>Некоторые файлы не удалось сохранить.</translation>
    </message>
    <message>
        <source>Device %1 connected</source>
        <comment>notifyMessage</comment>
        <translation>Прибор %1 подключён</translation>
    </message>
    <message>
        <source>Found results</source>
        <comment>dialog title</comment>
        <translation>Результаты измерений</translation>
    </message>
    <message>
        <source>There are(is) %1 results on device %2.&lt;br/&gt;Download them?</source>
        <comment>dialog message</comment>
        <translation>Файлов результатов измерений на %2: %1.&lt;br/&gt;Перенести их в «Мой компьютер»?</translation>
    </message>
    <message>
        <source>Device %1 disconnected</source>
        <comment>notifyMessage</comment>
        <translation>Прибор %1 отключён</translation>
    </message>
    <message>
        <source>Initialize device</source>
        <comment>dialog title</comment>
        <translation>Инициализация диска</translation>
    </message>
    <message>
        <source>Successfull!</source>
        <comment>dialog message</comment>
        <translation>Диск готов к работе</translation>
    </message>
    <message>
        <source>Failed!</source>
        <comment>dialog message</comment>
        <translation>Не удалось инициализировать диск</translation>
    </message>
    <message>
        <source>Copy to ...</source>
        <comment>contextmenu item</comment>
        <translation>Копировать в ...</translation>
    </message>
    <message>
        <source>Move to ...</source>
        <comment>contextmenu item</comment>
        <translation>Переместить в ...</translation>
    </message>
    <message>
        <source>Copy to My PC</source>
        <comment>contextmenu item</comment>
        <translation>Копировать в «Мой компьютер»</translation>
    </message>
    <message>
        <source>Move to My PC</source>
        <comment>contextmenu item</comment>
        <translation>Переместить в «Мой компьютер»</translation>
    </message>
    <message>
        <source>Initialize device</source>
        <comment>contextmenu item</comment>
        <translation>Инициализировать диск</translation>
    </message>
    <message>
        <source>Download all results</source>
        <comment>contextmenu item</comment>
        <translation>Перенести все файлы результатов измерений</translation>
    </message>
    <message>
        <source>About device</source>
        <comment>contextmenu item</comment>
        <translation>О приборе</translation>
    </message>
    <message>
        <source>Remove file(s)</source>
        <comment>contextmenu item</comment>
        <translation>Удалить файлы</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <comment>contextmenu item</comment>
        <translation>Открыть папку с файлом</translation>
    </message>
    <message>
        <source>Clear section(s)</source>
        <comment>contextmenu item</comment>
        <translation>Удалить все файлы</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>dialog title</comment>
        <translation>Перемещение файлов</translation>
    </message>
    <message>
        <source>Do you really want to move selected items?</source>
        <comment>dialog message</comment>
        <translation>Переместить выбранные файлы?</translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>dialog title</comment>
        <translation>Копирование файлов</translation>
    </message>
    <message>
        <source>Do you really want to copy selected items?</source>
        <comment>dialog message</comment>
        <translation>Копировать выбранные файлы?</translation>
    </message>
    <message>
        <source>Canceled</source>
        <comment>notifyMessage</comment>
        <translation>Действие отменено</translation>
    </message>
    <message>
        <source>Moving</source>
        <comment>operation description</comment>
        <translation>Перемещение файлов...</translation>
    </message>
    <message>
        <source>Copying</source>
        <comment>operation description</comment>
        <translation>Копирование файлов...</translation>
    </message>
    <message>
        <source>%1&lt;br/&gt;&lt;br/&gt;Replace&lt;br/&gt;%2&lt;br/&gt;with&lt;br/&gt;%3 ?</source>
        <comment>dialog message</comment>
        <translation>%1&lt;br/&gt;&lt;br/&gt;Заменить&lt;br/&gt;%2&lt;br/&gt;на&lt;br/&gt;%3 ?</translation>
    </message>
    <message>
        <source>File already exist</source>
        <comment>dialog title</comment>
        <translation>Файл уже существует</translation>
    </message>
    <message>
        <source>%1 files was moved</source>
        <comment>notifyMessage</comment>
        <translation>Перемещено файлов: %1</translation>
    </message>
    <message>
        <source>%1 files was copied</source>
        <comment>notifyMessage</comment>
        <translation>Скопировано файлов: %1</translation>
    </message>
    <message>
        <source>Not moved: %1</source>
        <comment>notifyMessage</comment>
        <translation>Не перемещены: %1</translation>
    </message>
    <message>
        <source>Not copied: %1</source>
        <comment>notifyMessage</comment>
        <translation>Не скопированы: %1</translation>
    </message>
    <message>
        <source>Copied, but not deleted from the source: %1</source>
        <comment>notifyMessage</comment>
        <translation>Скопированы, но не удалены из источника: %1</translation>
    </message>
    <message>
        <source>%1 files was downloaded</source>
        <comment>notifyMessage</comment>
        <translation>Перенесено файлов: %1</translation>
    </message>
    <message>
        <source>Left on the device: %1</source>
        <comment>notifyMessage</comment>
        <translation>Оставлены на приборе: %1</translation>
    </message>
    <message>
        <source>Download</source>
        <comment>dialog title</comment>
        <translation>Перенос файлов результатов измерений</translation>
    </message>
    <message>
        <source>Do you really want to download all results&lt;br/&gt;from devices %1?</source>
        <comment>dialog message</comment>
        <translation>Перенести все файлы результатов измерений&lt;br/&gt;из %1 в «Мой компьютер»?</translation>
    </message>
    <message>
        <source>Remove files</source>
        <comment>dialog title</comment>
        <translation>Удаление файлов</translation>
    </message>
    <message>
        <source>Do you really want to remove selected file(s)?</source>
        <comment>dialog message</comment>
        <translation>Удалить выбранные файлы?</translation>
    </message>
    <message>
        <source>%1 file(s) was successfully removed</source>
        <comment>notifyMessage</comment>
        <translation>Удалено файлов: %1</translation>
    </message>
    <message>
        <source>No files was removed</source>
        <comment>notifyMessage</comment>
        <translation>Ни один файл не удалён</translation>
    </message>
    <message>
        <source>Clear sections</source>
        <comment>dialog title</comment>
        <translation>Удаление всех файлов</translation>
    </message>
    <message>
        <source>Do you really want to clear selected section(s)?</source>
        <comment>dialog message</comment>
        <translation>Удалить все файлы выбранных типов?</translation>
    </message>
    <message>
        <source>%1 files was removed</source>
        <comment>notifyMessage</comment>
        <translation>Удалено файлов: %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>dialog message</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Downloading results:</source>
        <comment>operation description</comment>
        <translation>Загрузка результатов:</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>dialog title</comment>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>Tv system not configured</source>
        <comment>dialog message</comment>
        <translation>Шаблон ТВ-каналов не задан</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>dialog title</comment>
        <translation>Не удалось прочитать файл</translation>
    </message>
    <message>
        <source>File corrupted</source>
        <comment>dialog message</comment>
        <translation>Файл повреждён</translation>
    </message>
    <message>
        <source>No file manager could show the folder&lt;br/&gt;%1</source>
        <comment>notifyMessage</comment>
        <translation>Нет файлового менеджера, чтобы открыть папку&lt;br/&gt;%1</translation>
    </message>
    <message>
        <source>No permission to read the file</source>
        <comment>dialog message</comment>
        <translation>Нет прав на чтение файла</translation>
    </message>
    <message>
        <source>Picture too large to show</source>
        <comment>dialog message</comment>
        <translation>Изображение слишком велико для показа</translation>
    </message>
    <message>
        <source>Removing</source>
        <comment>operation description</comment>
        <translation>Удаление файлов...</translation>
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
    <message>
        <source>Overwrite</source>
        <translation>Перезаписать</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::NameValidator</name>
    <message>
        <source>A name cannot begin with a blank.</source>
        <comment>editor tooltip</comment>
        <translation>Имя не может начинаться с пробела.</translation>
    </message>
    <message>
        <source>A name cannot begin with a quote mark.</source>
        <comment>editor tooltip</comment>
        <translation>Имя не может начинаться с кавычки.</translation>
    </message>
    <message>
        <source>A name cannot hold &quot;%1&quot;.</source>
        <comment>editor tooltip</comment>
        <translation>Имя не может содержать «%1».</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not in the analyser&apos;s character set.</source>
        <comment>editor tooltip</comment>
        <translation>Символа «%1» нет в кодировке анализатора.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::OrbPosWidget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>°E</source>
        <translation>°в.д.</translation>
    </message>
    <message>
        <source>°W</source>
        <translation>°з.д.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::PlsWidget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Gold</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>Root</source>
        <translation>Root</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::SatView</name>
    <message>
        <source>Name:</source>
        <translation>Имя спутника:</translation>
    </message>
    <message>
        <source>Orbital position:</source>
        <translation>Орбитальная позиция:</translation>
    </message>
    <message>
        <source>Satellite information [Ctrl+I]</source>
        <translation>Сведения о спутнике [Ctrl+I]</translation>
    </message>
    <message>
        <source>Add new transponder [Ctrl+N]</source>
        <translation>Добавить транспондер [Ctrl+N]</translation>
    </message>
    <message>
        <source>Remove current transponder [Del]</source>
        <translation>Удалить выбранный транспондер [Del]</translation>
    </message>
    <message>
        <source>Edit current transponder [Enter]</source>
        <translation>Изменить выбранный транспондер [Enter]</translation>
    </message>
    <message>
        <source>Failed</source>
        <comment>dialog title</comment>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Can&apos;t create new transponder</source>
        <comment>dialog message</comment>
        <translation>Не удалось добавить транспондер</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить транспондер</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить транспондер</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить транспондер</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::SnapView</name>
    <message>
        <source>Scale:</source>
        <translation>Масштаб:</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Zoom In [Ctrl+WheelUp]</source>
        <translation>Увеличить [Ctrl+WheelUp]</translation>
    </message>
    <message>
        <source>Zoom Out [Ctrl+WheelDown]</source>
        <translation>Уменьшить [Ctrl+WheelDown]</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::SymbolRateSpinBox</name>
    <message>
        <source> MSps</source>
        <translation> Мсим/с</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::TpParameterDelegate</name>
    <message>
        <source> MHz</source>
        <translation> МГц</translation>
    </message>
    <message>
        <source> kSps</source>
        <translation> ксим/с</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::WaitWindow</name>
    <message>
        <source>In progress...</source>
        <translation>Перемещение файлов...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>button</comment>
        <translation>Отмена</translation>
    </message>
</context>
</TS>
