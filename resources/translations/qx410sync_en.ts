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
    <message>
        <source>localization/sn</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>hardware/hw</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <source>firmware/cpu-fw</source>
        <translation>CPU firmware version</translation>
    </message>
    <message>
        <source>firmware/apu-fw</source>
        <translation>APU firmware version</translation>
    </message>
    <message>
        <source>firmware/cpu-boot</source>
        <translation>CPU bootloader version</translation>
    </message>
    <message>
        <source>firmware/apu-boot</source>
        <translation>APU bootloader version</translation>
    </message>
    <message>
        <source>hardware/mac</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Channel plans</source>
        <translation>Channel plans</translation>
    </message>
    <message>
        <source>Satellite tables</source>
        <translation>Satellites</translation>
    </message>
    <message>
        <source>Satellite LNB</source>
        <translation>LNB profiles</translation>
    </message>
    <message>
        <source>Channel limits</source>
        <translation>Limit plans</translation>
    </message>
    <message>
        <source>Channel Logs</source>
        <translation>Channel Logs</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Snapshots</translation>
    </message>
    <message>
        <source>RF statistic</source>
        <translation>RF statistics</translation>
    </message>
    <message>
        <source>IPTV statistic</source>
        <translation>IPTV statistics</translation>
    </message>
    <message>
        <source>Transport streams</source>
        <translation>Transport streams</translation>
    </message>
    <message>
        <source>MPEG analysis results</source>
        <translation>MPEG analysis results</translation>
    </message>
    <message>
        <source>Video frequency</source>
        <translation>Video frequency</translation>
    </message>
    <message>
        <source>Central frequency</source>
        <translation>Central frequency</translation>
    </message>
    <message>
        <source>Low frequency</source>
        <translation>Low frequency</translation>
    </message>
    <message>
        <source>High frequency</source>
        <translation>High frequency</translation>
    </message>
    <message>
        <source>Audio offset</source>
        <translation>Audio offset</translation>
    </message>
    <message>
        <source>Audio frequency</source>
        <translation>Audio frequency</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation>Bandwidth</translation>
    </message>
    <message>
        <source>Video bandwidth</source>
        <translation>Video bandwidth</translation>
    </message>
    <message>
        <source>Standart</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Id</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>dBuV</source>
        <translation>dBuV</translation>
    </message>
    <message>
        <source>dBmV</source>
        <translation>dBmV</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
    <message>
        <source>Analog</source>
        <translation>Analog</translation>
    </message>
    <message>
        <source>Pilot</source>
        <translation>Pilot</translation>
    </message>
    <message>
        <source>FM radio</source>
        <translation>FM radio</translation>
    </message>
    <message>
        <source>Digital</source>
        <translation>Digital</translation>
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
        <translation>Auto</translation>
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
        <translation>Mono</translation>
    </message>
    <message>
        <source>NICAM</source>
        <translation>NICAM</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Inband</source>
        <translation>Inband</translation>
    </message>
    <message>
        <source>Outband</source>
        <translation>Outband</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>All channels maximal level difference, dB</source>
        <translation>All channels level difference, dB</translation>
    </message>
    <message>
        <source>Analog to digital channels level difference, dB</source>
        <translation>Analog-to-Digital channels level difference, dB</translation>
    </message>
    <message>
        <source>Adjacent channels level difference, dB</source>
        <translation>Adjacent channels level difference, dB</translation>
    </message>
    <message>
        <source>Video level, %1</source>
        <translation>Video level, %1</translation>
    </message>
    <message>
        <source>Video/Audio#1 difference value, dB</source>
        <translation>Video-to-Audio-1 difference, dB</translation>
    </message>
    <message>
        <source>Video/Audio#2 difference value, dB</source>
        <translation>Video-to-Audio-2 difference, dB</translation>
    </message>
    <message>
        <source>Video/Audio-NICAM difference value, dB</source>
        <translation>Video-to-NICAM difference, dB</translation>
    </message>
    <message>
        <source>SNR, dB</source>
        <translation>SNR, dB</translation>
    </message>
    <message>
        <source>Level, %1</source>
        <translation>Level, %1</translation>
    </message>
    <message>
        <source>Power, %1</source>
        <translation>Power, %1</translation>
    </message>
    <message>
        <source>MER/QAM64, dB</source>
        <translation>MER/QAM64, dB</translation>
    </message>
    <message>
        <source>MER/QAM128, dB</source>
        <translation>MER/QAM128, dB</translation>
    </message>
    <message>
        <source>MER/QAM256, dB</source>
        <translation>MER/QAM256, dB</translation>
    </message>
    <message>
        <source>preBER</source>
        <translation>preBER</translation>
    </message>
    <message>
        <source>MER/QPSK, dB</source>
        <translation>MER/QPSK, dB</translation>
    </message>
    <message>
        <source>MER/QAM16, dB</source>
        <translation>MER/QAM16, dB</translation>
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
        <translation>Orbital position</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>Transponders count</source>
        <translation>Transponders number</translation>
    </message>
    <message>
        <source>Modification date</source>
        <translation>Modification date</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Polarization</source>
        <translation>Polarization</translation>
    </message>
    <message>
        <source>Symbol rate</source>
        <translation>Symbol rate</translation>
    </message>
    <message>
        <source>FEC</source>
        <translation>FEC</translation>
    </message>
    <message>
        <source>Modulation</source>
        <translation>Modulation</translation>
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
        <translation>&lt;unknown&gt;</translation>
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
        <translation>DLNB IF</translation>
    </message>
    <message>
        <source>LNB type</source>
        <translation>LNB type</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Satellite</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Heterodyne selecting</source>
        <translation>Heterodyne selecting</translation>
    </message>
    <message>
        <source>Polarization selecting</source>
        <translation>Polarization selecting</translation>
    </message>
    <message>
        <source>Swith order</source>
        <translation>Switch order</translation>
    </message>
    <message>
        <source>DiSEqC 1.0 switch input</source>
        <translation>DiSEqC 1.0 switch input</translation>
    </message>
    <message>
        <source>DiSEqC 1.1 switch input</source>
        <translation>DiSEqC 1.1 switch input</translation>
    </message>
    <message>
        <source>Tone burst switch input</source>
        <translation>Tone burst switch input</translation>
    </message>
    <message>
        <source>Slot number</source>
        <translation>Slot number</translation>
    </message>
    <message>
        <source>Slot 1</source>
        <translation>Slot 1</translation>
    </message>
    <message>
        <source>Slot 2</source>
        <translation>Slot 2</translation>
    </message>
    <message>
        <source>Slot 3</source>
        <translation>Slot 3</translation>
    </message>
    <message>
        <source>Slot 4</source>
        <translation>Slot 4</translation>
    </message>
    <message>
        <source>Slot 5</source>
        <translation>Slot 5</translation>
    </message>
    <message>
        <source>Slot 6</source>
        <translation>Slot 6</translation>
    </message>
    <message>
        <source>Slot 7</source>
        <translation>Slot 7</translation>
    </message>
    <message>
        <source>Slot 8</source>
        <translation>Slot 8</translation>
    </message>
    <message>
        <source>LNB with 1 LO</source>
        <translation>LNB with 1 LO</translation>
    </message>
    <message>
        <source>LNB with 2 LO</source>
        <translation>LNB with 2 LO</translation>
    </message>
    <message>
        <source>LNB with 3 LO</source>
        <translation>LNB with 3 LO</translation>
    </message>
    <message>
        <source>LNB with 4 LO</source>
        <translation>LNB with 4 LO</translation>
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
        <translation>Manual</translation>
    </message>
    <message>
        <source>0/22 kHz</source>
        <translation>0/22 kHz</translation>
    </message>
    <message>
        <source>DiSEqC</source>
        <translation>DiSEqC</translation>
    </message>
    <message>
        <source>1st LO</source>
        <translation>1st LO</translation>
    </message>
    <message>
        <source>2nd LO</source>
        <translation>2nd LO</translation>
    </message>
    <message>
        <source>3rd LO</source>
        <translation>3rd LO</translation>
    </message>
    <message>
        <source>4th LO</source>
        <translation>4th LO</translation>
    </message>
    <message>
        <source>Without control</source>
        <translation>Without control</translation>
    </message>
    <message>
        <source>13/18 V</source>
        <translation>13/18 V</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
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
        <translation>LO frequency</translation>
    </message>
    <message>
        <source>Band minimal frequency</source>
        <translation>Band minimal frequency</translation>
    </message>
    <message>
        <source>Band maximal frequency</source>
        <translation>Band maximal frequency</translation>
    </message>
    <message>
        <source>LO selecting</source>
        <translation>LO selecting</translation>
    </message>
    <message>
        <source>V/H or R/L</source>
        <translation>V/H or R/L</translation>
    </message>
    <message>
        <source>V (13 V)</source>
        <translation>V (13 V)</translation>
    </message>
    <message>
        <source>H (18 V)</source>
        <translation>H (18 V)</translation>
    </message>
    <message>
        <source>L (18 V)</source>
        <translation>L (18 V)</translation>
    </message>
    <message>
        <source>R (13 V)</source>
        <translation>R (13 V)</translation>
    </message>
    <message>
        <source>Low (DiSEqC)</source>
        <translation>Low (DiSEqC)</translation>
    </message>
    <message>
        <source>High (DiSEqC)</source>
        <translation>High (DiSEqC)</translation>
    </message>
    <message>
        <source>Low (0 kHz)</source>
        <translation>Low (0 kHz)</translation>
    </message>
    <message>
        <source>High (22 kHz)</source>
        <translation>High (22 kHz)</translation>
    </message>
    <message>
        <source>Satellite 1</source>
        <translation>Satellite 1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::ChPlanFile</name>
    <message>
        <source>Channel Plan 1</source>
        <translation>Channel Plan 1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::ChPlanModel</name>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>FM</source>
        <translation>FM</translation>
    </message>
    <message>
        <source>ch</source>
        <translation>ch</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::ChannelModel</name>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Standart</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Color system</source>
        <translation>Color system</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Audio-2 offset</source>
        <translation>Audio-2 offset</translation>
    </message>
    <message>
        <source>Bandwidth</source>
        <translation>Bandwidth</translation>
    </message>
    <message>
        <source>SNR method</source>
        <translation>SNR method</translation>
    </message>
    <message>
        <source>Noise bandwidth</source>
        <translation>Noise bandwidth</translation>
    </message>
    <message>
        <source>Noise offset</source>
        <translation>Noise offset</translation>
    </message>
    <message>
        <source>Constellation</source>
        <translation>Constellation</translation>
    </message>
    <message>
        <source>Symbol rate</source>
        <translation>Symbol rate</translation>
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
        <translation>&lt;unknown&gt;</translation>
    </message>
    <message>
        <source>Drive %1</source>
        <translation>Drive %1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::File</name>
    <message>
        <source>File size: %1 bytes
Modified: %2</source>
        <comment>file tooltip</comment>
        <translation>File size: %1 bytes
Modified: %2</translation>
    </message>
    <message>
        <source>Saving file: %1</source>
        <comment>operation description</comment>
        <translation>Saving file: %1</translation>
    </message>
    <message>
        <source>Opening file: %1</source>
        <comment>operation description</comment>
        <translation>Opening file: %1</translation>
    </message>
    <message>
        <source>unknown</source>
        <comment>file tooltip</comment>
        <translation>unknown</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::LmPlanFile</name>
    <message>
        <source>Limit Plan 1</source>
        <translation>Limit Plan 1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::LmPlanModel</name>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::LnbFile</name>
    <message>
        <source>New LNB</source>
        <translation>New LNB</translation>
    </message>
    <message>
        <source>The oscillator bands of LNB %1 do not fit the IF range of 950 to 2150 MHz.</source>
        <translation>The oscillator bands of LNB %1 do not fit the IF range of 950 to 2150 MHz.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>The file could not be written.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::SatelliteModel</name>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>&lt;Unknown&gt;</source>
        <translation>&lt;unknown&gt;</translation>
    </message>
    <message>
        <source>%1 MHz</source>
        <translation>%1 MHz</translation>
    </message>
    <message>
        <source>%1 kSps</source>
        <translation>%1 kSps</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::Section</name>
    <message>
        <source>Reading section: %1</source>
        <comment>operation description</comment>
        <translation>Reading files: %1</translation>
    </message>
    <message>
        <source>Copying %1 to %2</source>
        <comment>operation description</comment>
        <translation>Copying from %1 to %2</translation>
    </message>
    <message>
        <source>Moving %1 to %2</source>
        <comment>operation description</comment>
        <translation>Moving from %1 to %2</translation>
    </message>
</context>
<context>
    <name>Ostrel::Models::Storage</name>
    <message>
        <source>Downloading results:</source>
        <comment>operation description</comment>
        <translation>Downloading results:</translation>
    </message>
    <message>
        <source>%1 (does not answer)</source>
        <comment>pane text</comment>
        <translation>%1 (does not answer)</translation>
    </message>
</context>
<context>
    <name>Ostrel::Units</name>
    <message>
        <source>GHz</source>
        <translation>GHz</translation>
    </message>
    <message>
        <source>MHz</source>
        <translation>MHz</translation>
    </message>
    <message>
        <source>kHz</source>
        <translation>kHz</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>MW</source>
        <translation>MW</translation>
    </message>
    <message>
        <source>kW</source>
        <translation>kW</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>mW</source>
        <translation>mW</translation>
    </message>
    <message>
        <source>km</source>
        <translation>km</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>cm</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>mi</source>
        <translation>mi</translation>
    </message>
    <message>
        <source>ft</source>
        <translation>ft</translation>
    </message>
    <message>
        <source>in</source>
        <translation>in</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>µs</source>
        <translation>µs</translation>
    </message>
    <message>
        <source>ns</source>
        <translation>ns</translation>
    </message>
    <message>
        <source>ps</source>
        <translation>ps</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>rad</source>
        <translation>rad</translation>
    </message>
    <message>
        <source>MΩ</source>
        <translation>MΩ</translation>
    </message>
    <message>
        <source>kΩ</source>
        <translation>kΩ</translation>
    </message>
    <message>
        <source>Ω</source>
        <translation>Ω</translation>
    </message>
    <message>
        <source>kS</source>
        <translation>kS</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>mS</source>
        <translation>mS</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>mF</source>
        <translation>mF</translation>
    </message>
    <message>
        <source>µF</source>
        <translation>µF</translation>
    </message>
    <message>
        <source>nF</source>
        <translation>nF</translation>
    </message>
    <message>
        <source>pF</source>
        <translation>pF</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>mH</source>
        <translation>mH</translation>
    </message>
    <message>
        <source>µH</source>
        <translation>µH</translation>
    </message>
    <message>
        <source>nH</source>
        <translation>nH</translation>
    </message>
    <message>
        <source>pH</source>
        <translation>pH</translation>
    </message>
    <message>
        <source>MSps</source>
        <translation>MSps</translation>
    </message>
    <message>
        <source>kSps</source>
        <translation>kSps</translation>
    </message>
    <message>
        <source>Sps</source>
        <translation>Sps</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>dBm</source>
        <translation>dBm</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::AboutDeviceDialog</name>
    <message>
        <source>About device</source>
        <translation>About device</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::AboutDialog</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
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
        <translation>New channel</translation>
    </message>
    <message>
        <source>Single channel</source>
        <comment>radio button</comment>
        <translation>Single channel</translation>
    </message>
    <message>
        <source>Several channels</source>
        <comment>radio button</comment>
        <translation>Channels group</translation>
    </message>
    <message>
        <source>Channel from</source>
        <comment>field label</comment>
        <translation>from</translation>
    </message>
    <message>
        <source>Channel to</source>
        <comment>field label</comment>
        <translation>to</translation>
    </message>
    <message>
        <source>Channels count</source>
        <comment>field label</comment>
        <translation>Channels number</translation>
    </message>
    <message>
        <source>Gaps between channels</source>
        <comment>check box</comment>
        <translation>Through one</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>dialog title</comment>
        <translation>Warning</translation>
    </message>
    <message>
        <source>%1 of the %2 requested channels could not be added.</source>
        <comment>dialog message</comment>
        <translation>%1 of the %2 requested channels could not be added.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::AddTransponderDialog</name>
    <message>
        <source>Add new transponder</source>
        <comment>window title</comment>
        <translation>Add new transponder</translation>
    </message>
    <message>
        <source>Add new transponder</source>
        <comment>dialog title</comment>
        <translation>Add new transponder</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::ChPlanParameterDelegate</name>
    <message>
        <source>6 MHz</source>
        <translation>6 MHz</translation>
    </message>
    <message>
        <source>7 MHz</source>
        <translation>7 MHz</translation>
    </message>
    <message>
        <source>8 MHz</source>
        <translation>8 MHz</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::ChPlanView</name>
    <message>
        <source>Channel Plan name:</source>
        <translation>Channel plan name:</translation>
    </message>
    <message>
        <source>Add new channels [Ctrl+N]</source>
        <translation>Add channel [Ctrl+N]</translation>
    </message>
    <message>
        <source>Remove selected channels [Del]</source>
        <translation>Delete selected channels [Del]</translation>
    </message>
    <message>
        <source>Remove all channels [Ctrl+X]</source>
        <translation>Delete all channels [Ctrl+X]</translation>
    </message>
    <message>
        <source>Information about channels [Ctrl+I]</source>
        <translation>Channel plan information [Ctrl+I]</translation>
    </message>
    <message>
        <source>Edit current channel [Enter]</source>
        <translation>Edit selected channel [Enter]</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <comment>dialog title</comment>
        <translation> </translation>
    </message>
    <message>
        <source>Can&apos;t create new channel</source>
        <translation>Failed to add channel</translation>
    </message>
    <message>
        <source>Channel type</source>
        <translation>Channel type</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Channels number</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add channel</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit channel</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete channel</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::CommandGate</name>
    <message>
        <source>A command is running. Try again once it has ended.</source>
        <comment>notifyMessage</comment>
        <translation>Another operation is in progress. Try again when it has finished.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::ConfigurationDialog</name>
    <message>
        <source>Configuration</source>
        <comment>window title</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Configuration</source>
        <comment>dialog title</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Tv system</source>
        <comment>field label</comment>
        <translation>TV channel template</translation>
    </message>
    <message>
        <source>Level units</source>
        <comment>field label</comment>
        <translation>Level units</translation>
    </message>
    <message>
        <source>Language</source>
        <comment>field label</comment>
        <translation>Language</translation>
    </message>
    <message>
        <source>Style</source>
        <comment>field label</comment>
        <translation>Style</translation>
    </message>
    <message>
        <source>Font size</source>
        <comment>field label</comment>
        <translation>Font size</translation>
    </message>
    <message>
        <source>Changes will be applyed after restart</source>
        <comment>dialog title</comment>
        <translation>Changes will be applied on restart</translation>
    </message>
    <message>
        <source>Restart program now (unsaved file changes will be lost) ?</source>
        <comment>dialog message</comment>
        <translation>Restart the program now? You will be asked first whether to save modified files.</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>dialog title</comment>
        <translation>Error</translation>
    </message>
    <message>
        <source>The program could not be started again. Start it again yourself to apply the changes.</source>
        <comment>dialog message</comment>
        <translation>The program could not be started again. Start it again yourself to apply the changes.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::CsvFileView</name>
    <message>
        <source>Open with default app</source>
        <translation>Open in default application</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::DeviceWait</name>
    <message>
        <source>Waiting for a device to answer. Try again in a moment.</source>
        <comment>notifyMessage</comment>
        <translation>Waiting for a device to answer. Try again in a moment.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::EditChannelDialog</name>
    <message>
        <source>Edit channel</source>
        <comment>window title</comment>
        <translation>Edit channel</translation>
    </message>
    <message>
        <source>Edit channel</source>
        <comment>dialog title</comment>
        <translation>Edit channel</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::EditTransponderDialog</name>
    <message>
        <source>Edit transponder</source>
        <comment>dialog title</comment>
        <translation>Transponder parameters</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FileListView</name>
    <message>
        <source>Uninitialized device</source>
        <translation>Drive is not initialized</translation>
    </message>
    <message>
        <source>Try to initialize?</source>
        <translation>Initialize drive?</translation>
    </message>
    <message>
        <source>Can&apos;t initialize device</source>
        <translation>Failed to initialize drive</translation>
    </message>
    <message>
        <source>The device does not answer.</source>
        <comment>pane text</comment>
        <translation>The device does not answer.</translation>
    </message>
    <message>
        <source>The section could not be read whole.</source>
        <comment>pane text</comment>
        <translation>The section could not be read whole.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FileOpening</name>
    <message>
        <source>Can&apos;t open</source>
        <comment>dialog title</comment>
        <translation>Can&apos;t open</translation>
    </message>
    <message>
        <source>The device does not answer.</source>
        <comment>dialog message</comment>
        <translation>The device does not answer.</translation>
    </message>
    <message>
        <source>No application could open the file&lt;br/&gt;%1</source>
        <comment>notifyMessage</comment>
        <translation>No application could open the file&lt;br/&gt;%1</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FileView</name>
    <message>
        <source>Reload file [%1]</source>
        <comment>button tooltip</comment>
        <translation>Discard changes [%1]</translation>
    </message>
    <message>
        <source>Can&apos;t save</source>
        <comment>dialog title</comment>
        <translation>Failed to save file</translation>
    </message>
    <message>
        <source>Device for this file was disconnected.&lt;br&gt;Changes won&apos;t save.</source>
        <comment>dialog message</comment>
        <translation>Device was disconnected.&lt;br&gt;Changes won&apos;t save.</translation>
    </message>
    <message>
        <source>Save?</source>
        <comment>dialog message</comment>
        <translation>Save changes?</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>dialog title</comment>
        <translation> </translation>
    </message>
    <message>
        <source>Error</source>
        <translation> </translation>
    </message>
    <message>
        <source>File &quot;%1&quot; wasn&apos;t save.</source>
        <comment>dialog message</comment>
        <translation>Failed to save file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; was successfully saved.</source>
        <translation>File &quot;%1&quot; saved</translation>
    </message>
    <message>
        <source>Reload?</source>
        <comment>dialog title</comment>
        <translation> </translation>
    </message>
    <message>
        <source>Discard all changes and reload file?</source>
        <comment>dialog message</comment>
        <translation>Discard changes?</translation>
    </message>
    <message>
        <source>Can&apos;t reload</source>
        <comment>dialog title</comment>
        <translation>Failed to discard changes</translation>
    </message>
    <message>
        <source>Device for this file was disconnected.</source>
        <comment>dialog message</comment>
        <translation>Device was disconnected.</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; wasn&apos;t save.
Check entered values</source>
        <translation>File &quot;%1&quot; wasn&apos;t saved. Check entered data</translation>
    </message>
    <message>
        <source>Save file [%1]</source>
        <comment>button tooltip</comment>
        <translation>Save file [%1]</translation>
    </message>
    <message>
        <source>File was modified</source>
        <comment>dialog title</comment>
        <translation>File was modified</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; can&apos;t be read.</source>
        <comment>dialog message</comment>
        <translation>File &quot;%1&quot; can&apos;t be read.</translation>
    </message>
    <message>
        <source>File was changed</source>
        <comment>dialog title</comment>
        <translation>File was changed</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; was changed on its drive after it was opened here.&lt;br&gt;Overwrite it with this version?</source>
        <comment>dialog message</comment>
        <translation>File &quot;%1&quot; was changed on its drive after it was opened here.&lt;br&gt;Overwrite it with this version?</translation>
    </message>
    <message>
        <source>The device does not answer. Your changes are kept.</source>
        <comment>dialog message</comment>
        <translation>The device does not answer. Your changes are kept.</translation>
    </message>
    <message>
        <source>(deleted)</source>
        <comment>tab text</comment>
        <translation>(deleted)</translation>
    </message>
    <message>
        <source>The last save of &quot;%1&quot; did not end in time: the file on its drive may hold that save or not.&lt;br&gt;Overwrite it with this version?</source>
        <comment>dialog message</comment>
        <translation>The last save of &quot;%1&quot; did not end in time: the file on its drive may hold that save or not.&lt;br&gt;Overwrite it with this version?</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::FrequencySpinBox</name>
    <message>
        <source> MHz</source>
        <translation> MHz</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LmPlanParameterDelegate</name>
    <message>
        <source>Off</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LmPlanView</name>
    <message>
        <source>Channel limit name:</source>
        <translation>Limit plan name:</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>Common</translation>
    </message>
    <message>
        <source>Analog channels</source>
        <translation>Analog channels</translation>
    </message>
    <message>
        <source>Pilot-signals</source>
        <translation>Pilot-signals</translation>
    </message>
    <message>
        <source>FM radio</source>
        <translation>FM radio</translation>
    </message>
    <message>
        <source>Digital channels</source>
        <translation>Digital channels</translation>
    </message>
    <message>
        <source>DVB-C/J.83 channels</source>
        <translation>DVB-C/J.83 channels</translation>
    </message>
    <message>
        <source>DVB-T channels</source>
        <translation>DVB-T channels</translation>
    </message>
    <message>
        <source>DVB-T2 channels</source>
        <translation>DVB-T2 channels</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbCfgDelegate</name>
    <message>
        <source> MHz</source>
        <translation> MHz</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbCfgLoDelegate</name>
    <message>
        <source> MHz</source>
        <translation> MHz</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbCfgView</name>
    <message>
        <source>Common</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Satellite</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Satellite name:</translation>
    </message>
    <message>
        <source>Orbital position:</source>
        <translation>Orbital position:</translation>
    </message>
    <message>
        <source>Change LNB type</source>
        <translation>Select LNB profile type</translation>
    </message>
    <message>
        <source>Change satellite</source>
        <translation>Select satellite</translation>
    </message>
    <message>
        <source>Show main satellite settings</source>
        <translation>Satellite information</translation>
    </message>
    <message>
        <source>Add new transponder</source>
        <translation>Add new transponder</translation>
    </message>
    <message>
        <source>Remove transponder</source>
        <translation>Remove selected transponder</translation>
    </message>
    <message>
        <source>Edit transponder</source>
        <translation>Edit selected transponder</translation>
    </message>
    <message>
        <source>Select LNB type:</source>
        <translation>Select LNB profile</translation>
    </message>
    <message>
        <source>Select satellite:</source>
        <translation>Select satellite</translation>
    </message>
    <message>
        <source>Failed</source>
        <comment>dialog title</comment>
        <translation> </translation>
    </message>
    <message>
        <source>Can&apos;t create new transponder</source>
        <comment>dialog message</comment>
        <translation>Failed to add new transponder</translation>
    </message>
    <message>
        <source>Add</source>
        <comment>contextmenu item</comment>
        <translation>Add transponder</translation>
    </message>
    <message>
        <source>Edit</source>
        <comment>contextmenu item</comment>
        <translation>Edit transponder</translation>
    </message>
    <message>
        <source>Delete</source>
        <comment>contextmenu item</comment>
        <translation>Delete transponder</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::LnbView</name>
    <message>
        <source>Name:</source>
        <translation>LNB profile name:</translation>
    </message>
    <message>
        <source>Add new LNB</source>
        <translation>Add new LNB</translation>
    </message>
    <message>
        <source>Remove last LNB</source>
        <translation>Remove last LNB</translation>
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
        <translation>External devices</translation>
    </message>
    <message>
        <source>My PC</source>
        <translation>My Computer</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <comment>dialog title</comment>
        <translation>Quit the program?</translation>
    </message>
    <message>
        <source>Found results</source>
        <comment>dialog title</comment>
        <translation>Measurement results</translation>
    </message>
    <message>
        <source>There are(is) %1 results on device %2.&lt;br/&gt;Download them?</source>
        <comment>dialog message</comment>
        <translation>%1 measurement results files found on %2.&lt;br/&gt;Move them to &quot;My Computer&quot;?</translation>
    </message>
    <message>
        <source>Initialize device</source>
        <comment>dialog title</comment>
        <translation>Device initialization</translation>
    </message>
    <message>
        <source>Successfull!</source>
        <comment>dialog message</comment>
        <translation>Drive is ready for operating</translation>
    </message>
    <message>
        <source>Failed!</source>
        <comment>dialog message</comment>
        <translation>Failed to initialize drive</translation>
    </message>
    <message>
        <source>Do you really want to copy selected items?</source>
        <comment>dialog message</comment>
        <translation>copy selected files?</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>dialog title</comment>
        <translation>Moving files</translation>
    </message>
    <message>
        <source>Do you really want to move selected items?</source>
        <comment>dialog message</comment>
        <translation>Move selected files?</translation>
    </message>
    <message>
        <source>Canceled</source>
        <comment>notifyMessage</comment>
        <translation>Action is cancelled</translation>
    </message>
    <message>
        <source>Copying</source>
        <comment>operation description</comment>
        <translation>Copying files...</translation>
    </message>
    <message>
        <source>Moving</source>
        <comment>operation description</comment>
        <translation>Moving files...</translation>
    </message>
    <message>
        <source>File already exist</source>
        <comment>dialog title</comment>
        <translation>File already exists</translation>
    </message>
    <message>
        <source>%1 files was copied</source>
        <comment>notifyMessage</comment>
        <translation>%1 files copied</translation>
    </message>
    <message>
        <source>%1 files was moved</source>
        <comment>notifyMessage</comment>
        <translation>%1 files moved</translation>
    </message>
    <message>
        <source>Not copied: %1</source>
        <comment>notifyMessage</comment>
        <translation>Not copied: %1</translation>
    </message>
    <message>
        <source>Not moved: %1</source>
        <comment>notifyMessage</comment>
        <translation>Not moved: %1</translation>
    </message>
    <message>
        <source>Copied, but not deleted from the source: %1</source>
        <comment>notifyMessage</comment>
        <translation>Copied, but not deleted from the source: %1</translation>
    </message>
    <message>
        <source>%1 files was downloaded</source>
        <comment>notifyMessage</comment>
        <translation>%1 files moved</translation>
    </message>
    <message>
        <source>Left on the device: %1</source>
        <comment>notifyMessage</comment>
        <translation>Left on the device: %1</translation>
    </message>
    <message>
        <source>Download</source>
        <comment>dialog title</comment>
        <translation>Moving measurement results files</translation>
    </message>
    <message>
        <source>Do you really want to download all results&lt;br/&gt;from devices %1?</source>
        <comment>dialog message</comment>
        <translation>Move all the measurement results files &lt;br/&gt;from %1 to &quot;My Computer&quot;?</translation>
    </message>
    <message>
        <source>Remove files</source>
        <comment>dialog title</comment>
        <translation>Delete files</translation>
    </message>
    <message>
        <source>Do you really want to remove selected file(s)?</source>
        <comment>dialog message</comment>
        <translation>Delete selected files?</translation>
    </message>
    <message>
        <source>%1 file(s) was successfully removed</source>
        <comment>notifyMessage</comment>
        <translation>%1 files deleted</translation>
    </message>
    <message>
        <source>No files was removed</source>
        <comment>notifyMessage</comment>
        <translation>No files deleted</translation>
    </message>
    <message>
        <source>Clear sections</source>
        <comment>dialog title</comment>
        <translation>Delete all the files</translation>
    </message>
    <message>
        <source>Do you really want to clear selected section(s)?</source>
        <comment>dialog message</comment>
        <translation>Delete all the files of selected types?</translation>
    </message>
    <message>
        <source>%1 files was removed</source>
        <comment>notifyMessage</comment>
        <translation>%1 files deleted</translation>
    </message>
    <message>
        <source>Remove file(s)</source>
        <comment>contextmenu item</comment>
        <translation>Delete file(s)</translation>
    </message>
    <message>
        <source>Show in folder</source>
        <comment>contextmenu item</comment>
        <translation>Open containing folder</translation>
    </message>
    <message>
        <source>Clear section(s)</source>
        <comment>contextmenu item</comment>
        <translation>Delete all files</translation>
    </message>
    <message>
        <source>Copy to My PC</source>
        <comment>contextmenu item</comment>
        <translation>Copy to &quot;My Computer&quot;</translation>
    </message>
    <message>
        <source>Move to My PC</source>
        <comment>contextmenu item</comment>
        <translation>Move to &quot;My Computer&quot;</translation>
    </message>
    <message>
        <source>Download all results</source>
        <comment>contextmenu item</comment>
        <translation>Move all the measurement results files</translation>
    </message>
    <message>
        <source>Create new file [Ctrl+N]</source>
        <translation>Create new file [Ctrl+N]</translation>
    </message>
    <message>
        <source>Delete selected file(s) [Del]</source>
        <translation>Delete selected file(s) [Del]</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>About Qt</source>
        <translation>About Qt</translation>
    </message>
    <message>
        <source>Close file</source>
        <translation>Close file</translation>
    </message>
    <message>
        <source>Next file</source>
        <translation>Next file</translation>
    </message>
    <message>
        <source>Previous file</source>
        <translation>Previous file</translation>
    </message>
    <message>
        <source>Close current file</source>
        <translation>Close current file</translation>
    </message>
    <message>
        <source>Some files have unsaved changes. Save?</source>
        <comment>dialog message</comment>
        <translation>Some files have unsaved changes. Save?</translation>
    </message>
    <message>
        <source>Some files could not be saved.</source>
        <comment>dialog message</comment>
        <translation>Some files could not be saved.</translation>
    </message>
    <message>
        <source>Device %1 connected</source>
        <comment>notifyMessage</comment>
        <translation>Device %1 connected</translation>
    </message>
    <message>
        <source>Device %1 disconnected</source>
        <comment>notifyMessage</comment>
        <translation>Device %1 disconnected</translation>
    </message>
    <message>
        <source>Copy to ...</source>
        <comment>contextmenu item</comment>
        <translation>Copy to ...</translation>
    </message>
    <message>
        <source>Move to ...</source>
        <comment>contextmenu item</comment>
        <translation>Move to ...</translation>
    </message>
    <message>
        <source>Initialize device</source>
        <comment>contextmenu item</comment>
        <translation>Initialize device</translation>
    </message>
    <message>
        <source>About device</source>
        <comment>contextmenu item</comment>
        <translation>About device</translation>
    </message>
    <message>
        <source>Copy</source>
        <comment>dialog title</comment>
        <translation>Copy</translation>
    </message>
    <message>
        <source>%1&lt;br/&gt;&lt;br/&gt;Replace&lt;br/&gt;%2&lt;br/&gt;with&lt;br/&gt;%3 ?</source>
        <comment>dialog message</comment>
        <translation>%1&lt;br/&gt;&lt;br/&gt;Replace&lt;br/&gt;%2&lt;br/&gt;with&lt;br/&gt;%3 ?</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>dialog message</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Downloading results:</source>
        <comment>operation description</comment>
        <translation>Downloading results:</translation>
    </message>
    <message>
        <source>Warning</source>
        <comment>dialog title</comment>
        <translation> </translation>
    </message>
    <message>
        <source>Tv system not configured</source>
        <comment>dialog message</comment>
        <translation>TV channels templater is not specified</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>dialog title</comment>
        <translation>Failed to read file</translation>
    </message>
    <message>
        <source>File corrupted</source>
        <comment>dialog message</comment>
        <translation>File is corrupted</translation>
    </message>
    <message>
        <source>No file manager could show the folder&lt;br/&gt;%1</source>
        <comment>notifyMessage</comment>
        <translation>No file manager could open the folder&lt;br/&gt;%1</translation>
    </message>
    <message>
        <source>No permission to read the file</source>
        <comment>dialog message</comment>
        <translation>No permission to read the file</translation>
    </message>
    <message>
        <source>Picture too large to show</source>
        <comment>dialog message</comment>
        <translation>The picture is too large to show</translation>
    </message>
    <message>
        <source>Removing</source>
        <comment>operation description</comment>
        <translation>Removing files...</translation>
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
    <message>
        <source>Overwrite</source>
        <translation>Overwrite</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::NameValidator</name>
    <message>
        <source>A name cannot begin with a blank.</source>
        <comment>editor tooltip</comment>
        <translation>A name cannot begin with a blank.</translation>
    </message>
    <message>
        <source>A name cannot begin with a quote mark.</source>
        <comment>editor tooltip</comment>
        <translation>A name cannot begin with a quote mark.</translation>
    </message>
    <message>
        <source>A name cannot hold &quot;%1&quot;.</source>
        <comment>editor tooltip</comment>
        <translation>A name cannot hold &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not in the analyser&apos;s character set.</source>
        <comment>editor tooltip</comment>
        <translation>&quot;%1&quot; is not in the analyser&apos;s character set.</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::OrbPosWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>°E</source>
        <translation>°E</translation>
    </message>
    <message>
        <source>°W</source>
        <translation>°W</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::PlsWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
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
        <translation>Satellite name:</translation>
    </message>
    <message>
        <source>Orbital position:</source>
        <translation>Orbital position:</translation>
    </message>
    <message>
        <source>Satellite information [Ctrl+I]</source>
        <translation>Satellite information [Ctrl+I]</translation>
    </message>
    <message>
        <source>Add new transponder [Ctrl+N]</source>
        <translation>Add new transponder [Ctrl+N]</translation>
    </message>
    <message>
        <source>Remove current transponder [Del]</source>
        <translation>Remove selected transponder [Del]</translation>
    </message>
    <message>
        <source>Edit current transponder [Enter]</source>
        <translation>Edit selected transponder [Enter]</translation>
    </message>
    <message>
        <source>Failed</source>
        <comment>dialog title</comment>
        <translation> </translation>
    </message>
    <message>
        <source>Can&apos;t create new transponder</source>
        <comment>dialog message</comment>
        <translation>Failed to add new transponder</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add transponder</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit transponder</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete transponder</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::SnapView</name>
    <message>
        <source>Scale:</source>
        <translation>Scale:</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Zoom In [Ctrl+WheelUp]</source>
        <translation>Zoom In [Ctrl+WheelUp]</translation>
    </message>
    <message>
        <source>Zoom Out [Ctrl+WheelDown]</source>
        <translation>Zoom Out [Ctrl+WheelDown]</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::SymbolRateSpinBox</name>
    <message>
        <source> MSps</source>
        <translation> MSps</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::TpParameterDelegate</name>
    <message>
        <source> MHz</source>
        <translation> MHz</translation>
    </message>
    <message>
        <source> kSps</source>
        <translation> kSps</translation>
    </message>
</context>
<context>
    <name>Ostrel::Views::WaitWindow</name>
    <message>
        <source>In progress...</source>
        <translation>Moving files...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>button</comment>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
