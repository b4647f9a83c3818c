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
        <translation>%1 measurement results files found on %2.&lt;br/&gt;Move them to "My Computer"?</translation>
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
        <translation>Copy selected files?</translation>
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
        <translation>Move all the measurement results files &lt;br/&gt;from %1 to "My Computer"?</translation>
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
        <translation>Copy to "My Computer"</translation>
    </message>
    <message>
        <source>Move to My PC</source>
        <comment>contextmenu item</comment>
        <translation>Move to "My Computer"</translation>
    </message>
    <message>
        <source>Download all results</source>
        <comment>contextmenu item</comment>
        <translation>Move all the measurement results files</translation>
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
        <source>Can't save</source>
        <comment>dialog title</comment>
        <translation>Failed to save file</translation>
    </message>
    <message>
        <source>Device for this file was disconnected.&lt;br&gt;Changes won't save.</source>
        <comment>dialog message</comment>
        <translation>Device was disconnected.&lt;br&gt;Changes won't save.</translation>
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
        <source>File "%1" wasn't save.</source>
        <comment>dialog message</comment>
        <translation>Failed to save file "%1"</translation>
    </message>
    <message>
        <source>File "%1" was successfully saved.</source>
        <translation>File "%1" saved</translation>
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
        <source>Can't reload</source>
        <comment>dialog title</comment>
        <translation>Failed to discard changes</translation>
    </message>
    <message>
        <source>Device for this file was disconnected.</source>
        <comment>dialog message</comment>
        <translation>Device was disconnected.</translation>
    </message>
    <message>
        <source>File "%1" wasn't save.
Check entered values</source>
        <translation>File "%1" wasn't saved. Check entered data</translation>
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
        <source>Can't initialize device</source>
        <translation>Failed to initialize drive</translation>
    </message>
</context>
</TS>
