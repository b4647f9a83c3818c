#include "base/texttable.h"

#include "base/hostcallbacks.h"

namespace {

// English, then Russian in CP1251; unit and standard names read the same in both. Entries 42 and 43
// begin with the analyser font's degree sign, the byte 0x10.
const tTextPair kTexts[TEXT_TABLE_SIZE] = {
    // 0: Файл сохранен
    {{"File saved", "\xD4\xE0\xE9\xEB \xF1\xEE\xF5\xF0\xE0\xED\xE5\xED"}},
    // 1: Выкл
    {{"Off", "\xC2\xFB\xEA\xEB"}},
    // 2: Вкл
    {{"On", "\xC2\xEA\xEB"}},
    // 3: USB-накопитель
    {{"USB flash", "USB-\xED\xE0\xEA\xEE\xEF\xE8\xF2\xE5\xEB\xFC"}},
    // 4: Внутренняя
    {{"Internal", "\xC2\xED\xF3\xF2\xF0\xE5\xED\xED\xFF\xFF"}},
    // 5: Ошибка записи файла
    {{"Failed to write file", "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xF4\xE0\xE9\xEB\xE0"}},
    // 6: Недостаточно памяти
    {{"No enough memory", "\xCD\xE5\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xEE \xEF\xE0\xEC\xFF\xF2\xE8"}},
    // 7: Диск не отформатирован
    {{"Disk is not formatted",
      "\xC4\xE8\xF1\xEA \xED\xE5 \xEE\xF2\xF4\xEE\xF0\xEC\xE0\xF2\xE8\xF0\xEE\xE2\xE0\xED"}},
    // 8: Нет доступных дисков.\nОтключите кабель USB или подключите USB-накопитель.
    {{"No disks available.\nUnplug USB cable or plug USB flash in.",
      "\xCD\xE5\xF2 \xE4\xEE\xF1\xF2\xF3\xEF\xED\xFB\xF5 "
      "\xE4\xE8\xF1\xEA\xEE\xE2.\n\xCE\xF2\xEA\xEB\xFE\xF7\xE8\xF2\xE5 \xEA\xE0\xE1\xE5\xEB\xFC USB "
      "\xE8\xEB\xE8 \xEF\xEE\xE4\xEA\xEB\xFE\xF7\xE8\xF2\xE5 USB-\xED\xE0\xEA\xEE\xEF\xE8\xF2\xE5\xEB\xFC."}},
    // 9: Ошибка открытия файла
    {{"Failed to open file",
      "\xCE\xF8\xE8\xE1\xEA\xE0 \xEE\xF2\xEA\xF0\xFB\xF2\xE8\xFF \xF4\xE0\xE9\xEB\xE0"}},
    // 10: Мсимв/с
    {{"MSps", "\xCC\xF1\xE8\xEC\xE2/\xF1"}},
    // 11: Отключить
    {{"Disable", "\xCE\xF2\xEA\xEB\xFE\xF7\xE8\xF2\xFC"}},
    // 12: Включить
    {{"Enable", "\xC2\xEA\xEB\xFE\xF7\xE8\xF2\xFC"}},
    // 13: Файл
    {{"File", "\xD4\xE0\xE9\xEB"}},
    // 14: FM-радио
    {{"FM radio", "FM-\xF0\xE0\xE4\xE8\xEE"}},
    {{"J.83-C", "J.83-C"}},
    {{"J.83-B", "J.83-B"}},
    {{"DVB-S2", "DVB-S2"}},
    {{"DVB-S", "DVB-S"}},
    {{"DVB-T2", "DVB-T2"}},
    {{"DVB-T", "DVB-T"}},
    {{"DVB-C", "DVB-C"}},
    // 22: Цифровой
    {{"Digital", "\xD6\xE8\xF4\xF0\xEE\xE2\xEE\xE9"}},
    // 23: Аналоговый
    {{"Analog", "\xC0\xED\xE0\xEB\xEE\xE3\xEE\xE2\xFB\xE9"}},
    // 24: Авто
    {{"Auto", "\xC0\xE2\xF2\xEE"}},
    // 25: Запуск приложения...
    {{"Launching application...", "\xC7\xE0\xEF\xF3\xF1\xEA \xEF\xF0\xE8\xEB\xEE\xE6\xE5\xED\xE8\xFF..."}},
    // 26: Инициализация драйверов...
    {{"Initializing drivers...",
      "\xC8\xED\xE8\xF6\xE8\xE0\xEB\xE8\xE7\xE0\xF6\xE8\xFF \xE4\xF0\xE0\xE9\xE2\xE5\xF0\xEE\xE2..."}},
    // 27: МНОГОСИСТЕМНЫЙ АНАЛИЗАТОР ТВ-СИГНАЛОВ
    {{"MULTISYSTEM TV SIGNAL ANALYZER",
      "\xCC\xCD\xCE\xC3\xCE\xD1\xC8\xD1\xD2\xC5\xCC\xCD\xDB\xC9 \xC0\xCD\xC0\xCB\xC8\xC7\xC0\xD2\xCE\xD0 "
      "\xD2\xC2-\xD1\xC8\xC3\xCD\xC0\xCB\xCE\xC2"}},
    {{"QX-410", "QX-410"}},
    // 29: Главное меню
    {{"Main Menu", "\xC3\xEB\xE0\xE2\xED\xEE\xE5 \xEC\xE5\xED\xFE"}},
    // 30: Выкл
    {{"Off", "\xC2\xFB\xEA\xEB"}},
    // 31: Вкл
    {{"On", "\xC2\xEA\xEB"}},
    // 32: Вкл
    {{"On", "\xC2\xEA\xEB"}},
    // 33: Выкл
    {{"Off", "\xC2\xFB\xEA\xEB"}},
    {{"mHz/s", "mHz/s"}},
    {{"Mbit/s", "Mbit/s"}},
    {{"ns", "ns"}},
    {{"us", "us"}},
    {{"ft", "ft"}},
    {{"mile", "mile"}},
    {{"m", "m"}},
    {{"km", "km"}},
    {{"\x10"
      "F",
      "\x10"
      "F"}},
    {{"\x10"
      "C",
      "\x10"
      "C"}},
    {{"Gbyte", "Gbyte"}},
    {{"Mbyte", "Mbyte"}},
    {{"Kbyte", "Kbyte"}},
    {{"byte", "byte"}},
    {{"ms", "ms"}},
    {{"sec", "sec"}},
    {{"min", "min"}},
    {{"h", "h"}},
    {{"mA", "mA"}},
    {{"VDC", "VDC"}},
    {{"VAC", "VAC"}},
    {{"V", "V"}},
    {{"nm", "nm"}},
    {{"dBm", "dBm"}},
    {{"dBmV", "dBmV"}},
    {{"dBuV", "dBuV"}},
    {{"MHz", "MHz"}},
    {{"kHz", "kHz"}},
    {{"Hz", "Hz"}},
    {{"dBc", "dBc"}},
    {{"dB", "dB"}},
    {{" %s", " %s"}},
    // 66: Отправьте файл в сервисный центр для\nустранения неисправности.
    {{"Send the file to service center to fix\nthe fault.",
      "\xCE\xF2\xEF\xF0\xE0\xE2\xFC\xF2\xE5 \xF4\xE0\xE9\xEB \xE2 \xF1\xE5\xF0\xE2\xE8\xF1\xED\xFB\xE9 "
      "\xF6\xE5\xED\xF2\xF0 \xE4\xEB\xFF\n\xF3\xF1\xF2\xF0\xE0\xED\xE5\xED\xE8\xFF "
      "\xED\xE5\xE8\xF1\xEF\xF0\xE0\xE2\xED\xEE\xF1\xF2\xE8."}},
    // 67: Не удалось сохранить отчет о сбое
    {{"Failed to save fault report",
      "\xCD\xE5 \xF3\xE4\xE0\xEB\xEE\xF1\xFC \xF1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xEE\xF2\xF7\xE5\xF2 \xEE "
      "\xF1\xE1\xEE\xE5"}},
    // 68: Отчет о сбое сохранен в файл SYSDUMP.BIN
    {{"Fault report is saved to SYSDUMP.BIN file",
      "\xCE\xF2\xF7\xE5\xF2 \xEE \xF1\xE1\xEE\xE5 \xF1\xEE\xF5\xF0\xE0\xED\xE5\xED \xE2 \xF4\xE0\xE9\xEB "
      "SYSDUMP.BIN"}},
    // 69: Программа занята или не отвечает.\nПринудительный выход может привести к потере данных!
    {{"Program is busy or not responding.\nForce quit may lead to data loss!",
      "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 \xE7\xE0\xED\xFF\xF2\xE0 \xE8\xEB\xE8 \xED\xE5 "
      "\xEE\xF2\xE2\xE5\xF7\xE0\xE5\xF2.\n\xCF\xF0\xE8\xED\xF3\xE4\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE9 "
      "\xE2\xFB\xF5\xEE\xE4 \xEC\xEE\xE6\xE5\xF2 \xEF\xF0\xE8\xE2\xE5\xF1\xF2\xE8 \xEA "
      "\xEF\xEE\xF2\xE5\xF0\xE5 \xE4\xE0\xED\xED\xFB\xF5!"}},
    // 70: Выход
    {{"Quit", "\xC2\xFB\xF5\xEE\xE4"}},
    // 71: Нажмите F6 для принудительного выхода
    {{"Press F6 to force quit",
      "\xCD\xE0\xE6\xEC\xE8\xF2\xE5 F6 \xE4\xEB\xFF "
      "\xEF\xF0\xE8\xED\xF3\xE4\xE8\xF2\xE5\xEB\xFC\xED\xEE\xE3\xEE \xE2\xFB\xF5\xEE\xE4\xE0"}},
    // 72: Выполняется выход...
    {{"Quit process is in progress...",
      "\xC2\xFB\xEF\xEE\xEB\xED\xFF\xE5\xF2\xF1\xFF \xE2\xFB\xF5\xEE\xE4..."}},
    // 73: Принудительный выход?
    {{"Force quit?", "\xCF\xF0\xE8\xED\xF3\xE4\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE9 \xE2\xFB\xF5\xEE\xE4?"}},
    // 74: Предыдущий сеанс работы завершился сбоем.
    {{"Previous operating session is finished with fault.",
      "\xCF\xF0\xE5\xE4\xFB\xE4\xF3\xF9\xE8\xE9 \xF1\xE5\xE0\xED\xF1 \xF0\xE0\xE1\xEE\xF2\xFB "
      "\xE7\xE0\xE2\xE5\xF0\xF8\xE8\xEB\xF1\xFF \xF1\xE1\xEE\xE5\xEC."}},
    // 75: Продолжить работу?
    {{"Continue operating?", "\xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC \xF0\xE0\xE1\xEE\xF2\xF3?"}},
    // 76: Введите пароль
    {{"Enter password", "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xEF\xE0\xF0\xEE\xEB\xFC"}},
    // 77: Закрыть
    {{"Close", "\xC7\xE0\xEA\xF0\xFB\xF2\xFC"}},
    // 78: Нет
    {{"No", "\xCD\xE5\xF2"}},
    // 79: Да
    {{"Yes", "\xC4\xE0"}},
    // 80: Отмена
    {{"Cancel", "\xCE\xF2\xEC\xE5\xED\xE0"}},
    // 81: Отмена
    {{"Cancel", "\xCE\xF2\xEC\xE5\xED\xE0"}},
    // 82: Отмена
    {{"Cancel", "\xCE\xF2\xEC\xE5\xED\xE0"}},
    // 83: Выход
    {{"Exit", "\xC2\xFB\xF5\xEE\xE4"}},
    // 84: Сохранить
    {{"Save", "\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC"}},
    {{"", ""}},
    // 86: Значение
    {{"Value", "\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5"}},
    // 87: Параметр
    {{"Parameter", "\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0"}},
    // 88: Сохранить изменения?
    {{"Save changes?", "\xD1\xEE\xF5\xF0\xE0\xED\xE8\xF2\xFC \xE8\xE7\xEC\xE5\xED\xE5\xED\xE8\xFF?"}},
};

// By language of the name, then by language of the reader.
const tTextPair kLanguageNames[2] = {
    // Английский (США)
    {{"English (USA)", "\xC0\xED\xE3\xEB\xE8\xE9\xF1\xEA\xE8\xE9 (\xD1\xD8\xC0)"}},
    // Русский
    {{"Russian", "\xD0\xF3\xF1\xF1\xEA\xE8\xE9"}},
};

} // namespace

int TextLanguage(void)
{
    return FmHostCallbacks()->languageIsRussian() ? TEXT_LANGUAGE_RUSSIAN : TEXT_LANGUAGE_ENGLISH;
}

const tTextPair *TextPairAt(int index)
{
    if (index < 0 || index >= TEXT_TABLE_SIZE)
        return nullptr;
    return &kTexts[index];
}

const char *TextOfPair(const tTextPair *pair)
{
    return pair ? pair->text[TextLanguage()] : nullptr;
}

const char *TextAt(int index)
{
    return TextOfPair(TextPairAt(index));
}

const char *LanguageName(int language)
{
    if (language < 0 || language > 1)
        return nullptr;
    return TextOfPair(&kLanguageNames[language]);
}
