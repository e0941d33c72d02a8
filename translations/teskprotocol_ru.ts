<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tesk::gui::ArraysPage</name>
    <message>
        <source>ABEM protocol (*.xml)</source>
        <translation>Протокол ABEM (*.xml)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; - недопустимое целое число</translation>
    </message>
    <message>
        <source>Save protocol</source>
        <translation>Сохранить протокол</translation>
    </message>
    <message>
        <source>Save the generated arrays as a protocol file</source>
        <translation>Сохранить созданные установки в файл протокола</translation>
    </message>
    <message>
        <source>Array type</source>
        <translation>Тип установки</translation>
    </message>
    <message>
        <source>Subtype</source>
        <translation>Подтип</translation>
    </message>
    <message>
        <source>protocol files (*.txt)</source>
        <translation>файлы протоколов (*.txt)</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Scheme</source>
        <translation>Схема</translation>
    </message>
    <message>
        <source>Pole-pole A-M</source>
        <translation>Двухэлектродная A-M</translation>
    </message>
    <message>
        <source>Pole-dipole A-MN</source>
        <translation>Трехэлектродная A-MN</translation>
    </message>
    <message>
        <source>Dipole-dipole AB-MN</source>
        <translation>Дипольная AB-MN</translation>
    </message>
    <message>
        <source>Wenner A-M-N-B</source>
        <translation>Веннер A-M-N-B</translation>
    </message>
    <message>
        <source>Schlumberger A-MN-B</source>
        <translation>Шлюмберже A-MN-B</translation>
    </message>
    <message>
        <source>Gradient A-MN-B</source>
        <translation>Градиент A-MN-B</translation>
    </message>
</context>
<context>
    <name>tesk::gui::CablePage</name>
    <message>
        <source>Create automatically</source>
        <translation>Создать автоматически</translation>
    </message>
    <message>
        <source>Create cable set automatic</source>
        <translation>Создать косу автоматически</translation>
    </message>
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
        <source>Create automatic</source>
        <translation>Создать автоматически</translation>
    </message>
    <message>
        <source>Set profile</source>
        <translation>Задать профиль</translation>
    </message>
</context>
<context>
    <name>tesk::gui::DisplayPanel</name>
    <message>
        <source>Show as graphics</source>
        <translation>Показать графиками</translation>
    </message>
    <message>
        <source>Graphics</source>
        <translation>Графики</translation>
    </message>
    <message>
        <source>Type of graphs</source>
        <translation>Тип графиков</translation>
    </message>
    <message>
        <source>Fix vertical axis</source>
        <translation>Зафиксировать вертикальную ось</translation>
    </message>
    <message>
        <source>IsoSpacings</source>
        <translation>Изоразносы</translation>
    </message>
    <message>
        <source>IsoSources</source>
        <translation>Изопитающие</translation>
    </message>
    <message>
        <source>Combined IsoTransmitters</source>
        <translation>Совмещенные изопитающие</translation>
    </message>
    <message>
        <source>IsoReceivers</source>
        <translation>Изоприемные</translation>
    </message>
    <message>
        <source>Combined IsoReceivers</source>
        <translation>Совмещенные изоприемные</translation>
    </message>
    <message>
        <source>IsoLevels</source>
        <translation>Изоуровни</translation>
    </message>
    <message>
        <source>IsoTransmitters</source>
        <translation>Изопитающие</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>Норм.</translation>
    </message>
    <message>
        <source>Graph settings</source>
        <translation>Настройка графиков</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Показывать</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другие</translation>
    </message>
    <message>
        <source>Show as array scheme</source>
        <translation>Показать схему наблюдений</translation>
    </message>
    <message>
        <source>Show as pseudosection</source>
        <translation>Показать псевдоразрез</translation>
    </message>
    <message>
        <source>Refresh image</source>
        <translation>Обновить изображение</translation>
    </message>
    <message>
        <source>Scheme</source>
        <translation>Схема</translation>
    </message>
    <message>
        <source>PseudoSection</source>
        <translation>Псевдоразрез</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Параметр</translation>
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
        <source>U/MN</source>
        <translation>U/MN</translation>
    </message>
</context>
<context>
    <name>tesk::gui::MainWindow</name>
    <message>
        <source>Electrodes resistance</source>
        <translation>Сопротивление электродов</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Import from text/excel</source>
        <translation>Импорт из текста/excel</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Все файлы</translation>
    </message>
    <message>
        <source>Export to TeskIP2d</source>
        <translation>Экспорт в TeskIP2d</translation>
    </message>
    <message>
        <source>Export to TeskIP1D</source>
        <translation>Экспорт в TeskIP1D</translation>
    </message>
    <message>
        <source>TeskIP2D files</source>
        <translation>Файлы TeskIP2D</translation>
    </message>
    <message>
        <source>TeskIP1d files</source>
        <translation>Файлы TeskIP1d</translation>
    </message>
    <message>
        <source>No line with a number in %1</source>
        <translation>В файле %1 нет строк с числами</translation>
    </message>
    <message>
        <source>%1 rows took values</source>
        <translation>Строк получили значения: %1</translation>
    </message>
    <message>
        <source>%1 soundings collected into %2</source>
        <translation>Зондирований собрано: %1, файл %2</translation>
    </message>
    <message>
        <source>Remove selected measurements</source>
        <translation>Удалить выделенные измерения</translation>
    </message>
    <message>
        <source>Remove hidden graphics</source>
        <translation>Удалить скрытые графики</translation>
    </message>
    <message>
        <source>Remove selected IP</source>
        <translation>Удалить выделенные ВП</translation>
    </message>
    <message>
        <source>Reduce shifths</source>
        <translation>Уменьшить сдвиги</translation>
    </message>
    <message>
        <source>Parameter histogram</source>
        <translation>Гистограмма параметра</translation>
    </message>
    <message>
        <source>Show SP data</source>
        <translation>Показать данные ЕП</translation>
    </message>
    <message>
        <source>Add electrode</source>
        <translation>Добавить электрод</translation>
    </message>
    <message>
        <source>Remove electrode</source>
        <translation>Удалить электрод</translation>
    </message>
    <message>
        <source>Reverse cable</source>
        <translation>Развернуть косу</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Сортировать</translation>
    </message>
    <message>
        <source>Cable table/graph</source>
        <translation>Таблица/график косы</translation>
    </message>
    <message>
        <source>Rotate subwindows</source>
        <translation>Повернуть подокна</translation>
    </message>
    <message>
        <source>Import topography</source>
        <translation>Импорт рельефа</translation>
    </message>
    <message>
        <source>Interpolate value</source>
        <translation>Интерполировать значение</translation>
    </message>
    <message>
        <source>Interpolate all &quot;0&quot;</source>
        <translation>Интерполировать все &quot;0&quot;</translation>
    </message>
    <message>
        <source>Inverse Line</source>
        <translation>Инвертировать линию</translation>
    </message>
    <message>
        <source>Topography file</source>
        <translation>Файл рельефа</translation>
    </message>
    <message>
        <source>No line with two numbers in %1</source>
        <translation>В файле %1 нет строк с двумя числами</translation>
    </message>
    <message>
        <source>%1 zero values have no place on the logarithmic axis</source>
        <translation>Нулевых значений: %1, на логарифмической оси им нет места</translation>
    </message>
    <message>
        <source>%1 readings without both receiver electrodes left out</source>
        <translation>Пропущено отсчётов без обоих приёмных электродов: %1</translation>
    </message>
    <message>
        <source>No linked measurements: nothing to correct</source>
        <translation>Нет связанных измерений: исправлять нечего</translation>
    </message>
    <message>
        <source>Stopped: nothing changed</source>
        <translation>Остановлено: ничего не изменено</translation>
    </message>
    <message>
        <source>%1 links, %2 factors fitted</source>
        <translation>Связей: %1, подобрано множителей: %2</translation>
    </message>
    <message>
        <source>Measurements that used the removed electrode were removed: %1</source>
        <translation>Удалено измерений с удалённым электродом: %1</translation>
    </message>
    <message>
        <source>Electrode health</source>
        <translation>Состояние электродов</translation>
    </message>
    <message>
        <source>%1 pole pairs left out: no U/I, no place or a zero denominator</source>
        <translation>Пропущено пар полюсов: %1 (нет U/I, нет положения или нулевой знаменатель)</translation>
    </message>
    <message>
        <source>Average reciprocity measurements</source>
        <translation>Усреднить взаимные измерения</translation>
    </message>
    <message>
        <source>Average repeats</source>
        <translation>Усреднить повторы</translation>
    </message>
    <message>
        <source>The average error for the spacings</source>
        <translation>Средняя ошибка по разносам</translation>
    </message>
    <message>
        <source>The average error for the electrodes</source>
        <translation>Средняя ошибка по электродам</translation>
    </message>
    <message>
        <source>The average error for the measurements</source>
        <translation>Средняя ошибка по измерениям</translation>
    </message>
    <message>
        <source>The average variance of the electrodes</source>
        <translation>Средний разброс по электродам</translation>
    </message>
    <message>
        <source>Removing the decay offsets</source>
        <translation>Удаление смещений спада</translation>
    </message>
    <message>
        <source>Upload protocol to receiver</source>
        <translation>Загрузить протокол в приемник</translation>
    </message>
    <message>
        <source>Download data from receiver</source>
        <translation>Выгрузить данные из приемника</translation>
    </message>
    <message>
        <source>Uploading the protocol to the receiver</source>
        <translation>Загрузка протокола в приемник</translation>
    </message>
    <message>
        <source>Downloading data from the receiver</source>
        <translation>Выгрузка данных из приемника</translation>
    </message>
    <message>
        <source>Upload cancelled</source>
        <translation>Загрузка прервана</translation>
    </message>
    <message>
        <source>Download cancelled</source>
        <translation>Выгрузка прервана</translation>
    </message>
    <message>
        <source>Protocol &quot;%1&quot; sent to %2</source>
        <translation>Протокол &quot;%1&quot; загружен в %2</translation>
    </message>
    <message>
        <source>Loader started with %1</source>
        <translation>Загрузчик запущен с %1</translation>
    </message>
    <message>
        <source>Sequence export</source>
        <translation>Экспорт последовательности</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; - недопустимое целое число</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Add to project</source>
        <translation>Добавить к проекту</translation>
    </message>
    <message>
        <source>Load second data set</source>
        <translation>Загрузить второй набор данных</translation>
    </message>
    <message>
        <source>Recent files...</source>
        <translation>Последние файлы...</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Редактировать</translation>
    </message>
    <message>
        <source>UnDo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Open in TeskRes</source>
        <translation>Открыть в TeskRes</translation>
    </message>
    <message>
        <source>TeskRes</source>
        <translation>TeskRes</translation>
    </message>
    <message>
        <source>Open in Tesk software</source>
        <translation>Открыть в программе Tesk</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Сохранить файл</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>Refresh image</source>
        <translation>Обновить изображение</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Opening %1</source>
        <translation>Открытие %1</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>Сохранение %1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Add to</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Не сохранять</translation>
    </message>
    <message>
        <source>Project file</source>
        <translation>Файл проекта</translation>
    </message>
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
    <name>tesk::gui::ProfileSelector</name>
    <message>
        <source>Active profile</source>
        <translation>Активный профиль</translation>
    </message>
</context>
<context>
    <name>tesk::gui::ProtocolGridView</name>
    <message>
        <source>Set currents</source>
        <translation>Задать токи</translation>
    </message>
    <message>
        <source>Set current to AB</source>
        <translation>Установить ток для AB</translation>
    </message>
    <message>
        <source>Increase the current for all selected</source>
        <translation>Увеличить ток для всех выбранных</translation>
    </message>
    <message>
        <source>Decrease the current for all selected</source>
        <translation>Уменьшить ток для всех выбранных</translation>
    </message>
    <message>
        <source>Increase the current for all measurements below</source>
        <translation>Увеличить ток для всех измерений ниже</translation>
    </message>
    <message>
        <source>Decrease the current for all measurements below</source>
        <translation>Уменьшить ток для всех измерений ниже</translation>
    </message>
    <message>
        <source>Create new protocol</source>
        <translation>Создать новый протокол</translation>
    </message>
    <message>
        <source>Add array to protocol</source>
        <translation>Добавить установку в протокол</translation>
    </message>
    <message>
        <source>Add record to protocol</source>
        <translation>Добавить запись в протокол</translation>
    </message>
    <message>
        <source>Sort protocol</source>
        <translation>Сортировать протокол</translation>
    </message>
    <message>
        <source>Sort datum</source>
        <translation>Сортировать данные</translation>
    </message>
    <message>
        <source>Add reciprocal measurements</source>
        <translation>Добавить взаимные измерения</translation>
    </message>
    <message>
        <source>Assign repeated measurements</source>
        <translation>Назначить повторные измерения</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an electrode number</source>
        <translation>&quot;%1&quot; не является номером электрода</translation>
    </message>
    <message>
        <source>Electrode %1 is not in the cable set</source>
        <translation>Электрода %1 нет в косе</translation>
    </message>
    <message>
        <source>Electrode %1 is not on the active profile</source>
        <translation>Электрод %1 не входит в активный профиль</translation>
    </message>
    <message>
        <source>Electrode %1 is non-switching and cannot be M or N</source>
        <translation>Электрод %1 некоммутируемый и не может быть M или N</translation>
    </message>
    <message>
        <source>On KELx64, M and N must be an odd number of electrodes apart</source>
        <translation>В KELx64 M и N должны отстоять друг от друга на нечётное число электродов</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number</source>
        <translation>&quot;%1&quot; не является числом</translation>
    </message>
    <message>
        <source>Column %1 does not accept &quot;%2&quot;</source>
        <translation>Столбец %1 не принимает &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>tesk::gui::PseudoSectionView</name>
    <message>
        <source>Log data scale</source>
        <translation>Логарифмическая шкала</translation>
    </message>
    <message>
        <source>Display grid point</source>
        <translation>Показать точки</translation>
    </message>
    <message>
        <source>Display ColorBar</source>
        <translation>Показать шкалу цветов</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Настройка</translation>
    </message>
    <message>
        <source>Print preview</source>
        <translation>Предварительный просмотр</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Сохранить рисунок</translation>
    </message>
    <message>
        <source>Save XYZ file</source>
        <translation>Сохранить файл XYZ</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>SVG files (*.svg);;PNG files (*.png);;PDF files (*.pdf)</source>
        <translation>Файлы SVG (*.svg);;Файлы PNG (*.png);;Файлы PDF (*.pdf)</translation>
    </message>
    <message>
        <source>XYZ files (*.dat)</source>
        <translation>Файлы XYZ (*.dat)</translation>
    </message>
    <message>
        <source>No values of %1 to show</source>
        <translation>Нет значений «%1» для отображения</translation>
    </message>
    <message>
        <source>No values to show</source>
        <translation>Нет значений для отображения</translation>
    </message>
</context>
<context>
    <name>tesk::gui::PseudoSetupDialog</name>
    <message>
        <source>Contour-section setup</source>
        <translation>Настройка изолиний разреза</translation>
    </message>
    <message>
        <source>Box margins (pixels)</source>
        <translation>Поля (пиксели)</translation>
    </message>
    <message>
        <source>  Left margin</source>
        <translation>  Левое поле</translation>
    </message>
    <message>
        <source>  Top margin</source>
        <translation>  Верхнее поле</translation>
    </message>
    <message>
        <source>  Right margin</source>
        <translation>  Правое поле</translation>
    </message>
    <message>
        <source>  Bottom margin</source>
        <translation>  Нижнее поле</translation>
    </message>
    <message>
        <source>Fill&amp;&amp;Line colors (Gradient) </source>
        <translation>Цвета заливки и линий (градиент) </translation>
    </message>
    <message>
        <source>  Num levels</source>
        <translation>  Число уровней</translation>
    </message>
    <message>
        <source>  Min isoline</source>
        <translation>  Мин. изолиния</translation>
    </message>
    <message>
        <source>  Max isoline</source>
        <translation>  Макс. изолиния</translation>
    </message>
    <message>
        <source>  Isolines</source>
        <translation>  Изолинии</translation>
    </message>
    <message>
        <source>This turns on or off the contour <byte value="xd" />
lines on a color contour image.</source>
        <translation>Включает и выключает изолинии <byte value="xd" />
на цветном разрезе.</translation>
    </message>
    <message>
        <source>  Min contour</source>
        <translation>  Мин. контур</translation>
    </message>
    <message>
        <source>  1/3 contour</source>
        <translation>  Контур 1/3</translation>
    </message>
    <message>
        <source>  2/3 contour</source>
        <translation>  Контур 2/3</translation>
    </message>
    <message>
        <source>  Max contour</source>
        <translation>  Макс. контур</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>User data limits</source>
        <translation>Пределы данных</translation>
    </message>
    <message>
        <source>  User limits</source>
        <translation>  Свои пределы</translation>
    </message>
    <message>
        <source>  Minimum</source>
        <translation>  Минимум</translation>
    </message>
    <message>
        <source>  Maximum</source>
        <translation>  Максимум</translation>
    </message>
    <message>
        <source>Level file...</source>
        <translation>Файл уровней...</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Level file</source>
        <translation>Файл уровней</translation>
    </message>
    <message>
        <source>Level Files (*.lvl)</source>
        <translation>Файлы уровней (*.lvl)</translation>
    </message>
</context>
<context>
    <name>tesk::gui::SettingsPage</name>
    <message>
        <source>COM1 ... COM15 are the system's serial devices in order; a device such as /dev/ttyUSB0 can be chosen or typed</source>
        <translation>COM1 ... COM15 - последовательные порты системы по порядку; устройство вроде /dev/ttyUSB0 можно выбрать или ввести</translation>
    </message>
    <message>
        <source>Longest wait for one byte of the receiver, seconds</source>
        <translation>Наибольшее ожидание одного байта от приемника, с</translation>
    </message>
    <message>
        <source>Answer time-out, s</source>
        <translation>Ожидание ответа, с</translation>
    </message>
    <message>
        <source>The two bytes by which the receiver answers the connection request, hexadecimal</source>
        <translation>Два байта, которыми приемник отвечает на запрос соединения, шестнадцатеричные</translation>
    </message>
    <message>
        <source>Connection answer</source>
        <translation>Ответ на соединение</translation>
    </message>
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
        <source>Parameter</source>
        <translation>Параметр</translation>
    </message>
    <message>
        <source>Select datum with</source>
        <translation>Отбраковка измерений</translation>
    </message>
</context>
<context>
    <name>tesk::gui::SelectCurrentDialog</name>
    <message>
        <source>Select current</source>
        <translation>Выберите ток</translation>
    </message>
    <message>
        <source>Set current, mA</source>
        <translation>Установить ток, мА</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>tesk::gui::CurrentPairsDialog</name>
    <message>
        <source>I, mA</source>
        <translation>I, мА</translation>
    </message>
</context>
<context>
    <name>tesk::gui::GraphSetupDialog</name>
    <message>
        <source>Graphics setup</source>
        <translation>Настройка графиков</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Стиль</translation>
    </message>
    <message>
        <source>Interpolate</source>
        <translation>Интерполяция</translation>
    </message>
    <message>
        <source>Constant</source>
        <translation>Постоянный</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Случайный</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Pointer</source>
        <translation>Маркер</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>Контур</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Палитра</translation>
    </message>
    <message>
        <source>Min color</source>
        <translation>Мин. цвет</translation>
    </message>
    <message>
        <source>1/3 color</source>
        <translation>Цвет 1/3</translation>
    </message>
    <message>
        <source>2/3 color</source>
        <translation>Цвет 2/3</translation>
    </message>
    <message>
        <source>Max color</source>
        <translation>Макс. цвет</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Круг</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Треугольник</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Квадрат</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Line width</source>
        <translation>Толщина линии</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>Маркер</translation>
    </message>
    <message>
        <source>Marker size</source>
        <translation>Размер маркера</translation>
    </message>
</context>
<context>
    <name>tesk::gui::DecayWindow</name>
    <message>
        <source>Remove the constant offset of the decay</source>
        <translation>Убрать постоянное смещение спада</translation>
    </message>
</context>
<context>
    <name>tesk::gui::ErrorWindow</name>
    <message>
        <source>Select above the line</source>
        <translation>Выделить выше линии</translation>
    </message>
    <message>
        <source>Select the measurements behind every bar above the line</source>
        <translation>Выделить измерения всех столбцов выше линии</translation>
    </message>
</context>
<context>
    <name>tesk::gui::ElectrodeHealthWindow</name>
    <message>
        <source>Electrode health</source>
        <translation>Состояние электродов</translation>
    </message>
    <message>
        <source>Reciprocal error</source>
        <translation>Ошибка взаимных измерений</translation>
    </message>
    <message>
        <source>Repeat error, %</source>
        <translation>Ошибка повторов, %</translation>
    </message>
    <message>
        <source>Grounding resistance, Ohm</source>
        <translation>Сопротивление заземления, Ом</translation>
    </message>
    <message>
        <source>Bars</source>
        <translation>Столбцы</translation>
    </message>
    <message>
        <source>The data hold no reciprocal measurements.</source>
        <translation>В данных нет взаимных измерений.</translation>
    </message>
    <message>
        <source>No electrode stands out.</source>
        <translation>Ни один электрод не выделяется.</translation>
    </message>
    <message>
        <source>%1 electrodes, mean %2</source>
        <translation>электродов: %1, среднее %2</translation>
    </message>
</context>
<context>
    <name>tesk::gui::ElectrodeTableView</name>
    <message>
        <source>Select the measurement with the electrode</source>
        <translation>Выделить измерения с электродом</translation>
    </message>
    <message>
        <source>Select the measurement with the electrode (currentl)</source>
        <translation>Выделить измерения с электродом (токовым)</translation>
    </message>
    <message>
        <source>Select the measurement with the electrode (potential)</source>
        <translation>Выделить измерения с электродом (приёмным)</translation>
    </message>
</context>
<context>
    <name>tesk::gui::CoordinatesWindow</name>
    <message>
        <source>Coordinates</source>
        <translation>Координаты</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>Mark the rows that match electrodes</source>
        <translation>Отметить строки, совпадающие с электродами</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Take the new positions and elevations and close</source>
        <translation>Взять новые положения и высоты и закрыть</translation>
    </message>
</context>
<context>
    <name>tesk::gui::SpWindow</name>
    <message>
        <source>SP, mV</source>
        <translation>ЕП, мВ</translation>
    </message>
</context>
<context>
    <name>tesk::gui::TableImportWindow</name>
    <message>
        <source>Export text data</source>
        <translation>Экспорт текстовых данных</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Import data</source>
        <translation>Импортировать данные</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>Set start line of data</source>
        <translation>Задать первую строку данных</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Конец</translation>
    </message>
    <message>
        <source>Set end line of data</source>
        <translation>Задать последнюю строку данных</translation>
    </message>
    <message>
        <source>Select column headers  in first row</source>
        <translation>Выберите заголовки столбцов в первой строке</translation>
    </message>
</context>
<context>
    <name>tesk::gui::SoundingExportDialog</name>
    <message>
        <source>Export to TeskIP1d</source>
        <translation>Экспорт в TeskIP1d</translation>
    </message>
    <message>
        <source>Swap AB&lt;=&gt;MN</source>
        <translation>Поменять AB&lt;=&gt;MN</translation>
    </message>
    <message>
        <source>Symmetric</source>
        <translation>Симметричная</translation>
    </message>
    <message>
        <source>Transform to symmetric</source>
        <translation>Пересчитывать в четырехэлектродную</translation>
    </message>
    <message>
        <source>Forward and reverse array</source>
        <translation>Прямая и обратная установки</translation>
    </message>
    <message>
        <source>Bottom system</source>
        <translation>Донные измерения</translation>
    </message>
    <message>
        <source>Pole-dipole</source>
        <translation>Поль-диполь</translation>
    </message>
    <message>
        <source>Length AB</source>
        <translation>Длина AB</translation>
    </message>
    <message>
        <source>Separate forward and reverse array</source>
        <translation>Разделить прямой и обратный ход</translation>
    </message>
    <message>
        <source>AB position</source>
        <translation>Положение AB</translation>
    </message>
    <message>
        <source>AB/MN center</source>
        <translation>Центр AB/MN</translation>
    </message>
    <message>
        <source>Point of sounding</source>
        <translation>Точка зондирования</translation>
    </message>
    <message>
        <source>Dipole-dipole</source>
        <translation>Диполь-диполь</translation>
    </message>
    <message>
        <source>Pole-Pole</source>
        <translation>Поль-поль</translation>
    </message>
    <message>
        <source>Min points</source>
        <translation>Мин.точек</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
</context>
<context>
    <name>tesk::gui::MeterPage</name>
    <message>
        <source>Load protocol</source>
        <translation>Загрузить протокол</translation>
    </message>
</context>
</TS>