<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tesk::gui::MainWindow</name>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Cable set</source>
        <translation>Кабельная расстановка</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Протокол</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Опции</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Отображение</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Инструменты</translation>
    </message>
    <message>
        <source>Switching type</source>
        <translation>Тип коммутации</translation>
    </message>
    <message>
        <source>Arrays</source>
        <translation>Установки</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Русский</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Проверить обновления</translation>
    </message>
</context>
<context>
    <name>tesk::gui::SettingsPage</name>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Graphics</source>
        <translation>Графика</translation>
    </message>
    <message>
        <source>Errors</source>
        <translation>Погрешности</translation>
    </message>
    <message>
        <source>Synthetic voltage</source>
        <translation>Синтетическое напряжение</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Ток</translation>
    </message>
    <message>
        <source>Resistivity</source>
        <translation>Сопротивление</translation>
    </message>
    <message>
        <source>Min voltage, mV</source>
        <translation>Мин. напряжение, мВ</translation>
    </message>
    <message>
        <source>Max voltage, mV</source>
        <translation>Макс. напряжение, мВ</translation>
    </message>
    <message>
        <source>Generator</source>
        <translation>Генератор</translation>
    </message>
    <message>
        <source>Frequency, Hz</source>
        <translation>Частота, Гц</translation>
    </message>
    <message>
        <source>Vyr-Orbivane</source>
        <translation>Vyr-Orbivane</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Порт</translation>
    </message>
    <message>
        <source>Protocol name</source>
        <translation>Имя протокола</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Обновления</translation>
    </message>
    <message>
        <source>Update address</source>
        <translation>Адрес обновлений</translation>
    </message>
    <message>
        <source>synthetic U/I</source>
        <translation>синтетические U/I</translation>
    </message>
    <message>
        <source>apparent resistivity</source>
        <translation>кажущееся сопротивление</translation>
    </message>
    <message>
        <source>observed U/I</source>
        <translation>измеренные U/I</translation>
    </message>
    <message>
        <source>QF</source>
        <translation>QF</translation>
    </message>
    <message>
        <source>apparent polarizability</source>
        <translation>кажущаяся поляризуемость</translation>
    </message>
    <message>
        <source>U/I polarizability</source>
        <translation>U/I поляризуемость</translation>
    </message>
    <message>
        <source>MF</source>
        <translation>MF</translation>
    </message>
    <message>
        <source>voltage</source>
        <translation>напряжение</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Параметр</translation>
    </message>
    <message>
        <source>Select datum with</source>
        <translation>Отбраковка измерений</translation>
    </message>
</context>
<context>
    <name>tesk::gui::CablePage</name>
    <message>
        <source>Survey type</source>
        <translation>Тип съёмки</translation>
    </message>
    <message>
        <source>Electrodes number</source>
        <translation>Число электродов</translation>
    </message>
    <message>
        <source>Spacing, m</source>
        <translation>Шаг, м</translation>
    </message>
    <message>
        <source>Non cable sources number/2</source>
        <translation>Число некоммутируемых питающих/2</translation>
    </message>
    <message>
        <source>Shift of cable, (in el)</source>
        <translation>Сдвиг косы, (в эл.)</translation>
    </message>
    <message>
        <source>Create automatically</source>
        <translation>Создать автоматически</translation>
    </message>
    <message>
        <source>Create cable set automatic</source>
        <translation>Создать косу автоматически</translation>
    </message>
    <message>
        <source>Create automatic</source>
        <translation>Создать автоматически</translation>
    </message>
    <message>
        <source>Set profile</source>
        <translation>Задать профиль</translation>
    </message>
</context>
<context>
    <name>tesk::gui::ProfileSelector</name>
    <message>
        <source>Active profile</source>
        <translation>Активный профиль</translation>
    </message>
</context>
</TS>
