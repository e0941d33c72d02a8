// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "core/model/Messages.h"

#include <array>

namespace tesk {

namespace {

// The views refer to string literals, so the texts live for the whole program and message() can
// return them without copying.
struct Entry {
    // Used by buildIndex as the slot number, so the table may list ids in any order.
    MsgId id;
    // Text returned for Language::Russian.
    std::string_view ru;
    // Text returned for every other language value.
    std::string_view en;
};

// The pseudo-section and graph titles are written as TitlePseudoFirst + p and TitleGraphFirst + p,
// with p from 0 to 8 in the order of the Parameter enum, synthetic U/I first and U/MN last. A
// view's title is therefore the first id plus the parameter number. A new MsgId needs a row here
// with both texts, or the static_assert below stops the build.
constexpr Entry kTable[] = {
    {MsgId::CloseProject, "Закройте текущий проект!", "Закройте текущий проект!"},
    {MsgId::StatusElectrodes, "электроды : ", "electrodes : "},
    {MsgId::StatusMeasurements, " измерения : ", " measurements : "},
    {MsgId::TitleScheme, "Система наблюдений", "Data survey"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 0), "Псевдоразрез синтетических значений U/I",
     "Synthetic U/I pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 1), "Псевдоразрез кажущихся сопротивлений",
     "Apparent resistivity pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 2), "Псевдоразрез значений U/I",
     "U/I data pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 3), "Псевдоразрез значений QF", "QF pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 4), "Псевдоразрез кажущихся поляризуемостей",
     "Apparent polarizability pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 5), "Псевдоразрез U/I поляризуемостей",
     "U/I polarizability pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 6), "Псевдоразрез MF", "MF pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 7), "Псевдоразрез напряжений",
     "Voltage pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitlePseudoFirst) + 8), "Псевдоразрез значений U/MN",
     "U/MN pseudosection"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 0), "Графики синтетических значений U/I",
     "Synthetic U/I graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 1), "Графики кажущихся сопротивлений",
     "Apparent resistivity graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 2), "Графики значений U/I", "U/I data graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 3), "Графики значений QF", "QF graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 4), "Графики кажущихся поляризуемостей",
     "Apparent polarizability graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 5), "Графики U/I поляризуемостей",
     "U/I polarizability graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 6), "Графики MF", "MF graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 7), "Графики напряжений", "Voltage graphics"},
    {static_cast<MsgId>(static_cast<int>(MsgId::TitleGraphFirst) + 8), "Графики значений U/MN", "U/MN data graphics"},
    {MsgId::RestartApplication, "Перезапустите приложение", "ReLoad application"},
    {MsgId::ChangeDestroysProtocol,
     "Изменение данного параметра  может привести к порче  текущего протокола, продолжить?",
     "Changing of this parameter can destroy protocol, continue?"},
    {MsgId::CreateProfile, "Создайте профиль", "Create a profile"},
    {MsgId::NodesExceeded, "Превышено максимальное число узлов", "The number of nodes is exceed maximal value"},
    {MsgId::NonSwitchingReceivers, "Некоторые некоммутируемые электроды могут стать измерительными!",
     "Some non-switching electrodes can be receivers!"},
    {MsgId::IncrementNextRows, "Введите приращение для следующих строк", "Select increment for next rows"},
    {MsgId::LastVersion, "Последняя версия : ", "Last version : "},
    {MsgId::FileNotFound, "Файл не найден - ", "File not found - "},
    {MsgId::HintLoadProtocol, "ЗАГРУЗИТЬ протокол в прибор", "Load protocol to receiver"},
    {MsgId::HintStartMeasurements, "Начать измерения", "Start measurements"},
    {MsgId::UpdateAddressMissing, "Адрес обновлений не задан (Настройки - Общие - Адрес обновлений).",
     "No update address is set (Settings - General - Update address)."},
    {MsgId::UpdateCheckFailed, "Не удалось проверить обновления: ", "Could not check for updates: "},
    {MsgId::UpdateDateMissing, "Сервер обновлений не сообщил дату пакета.",
     "The update server did not report the package date."},
    {MsgId::FirstCreateCableSet, "Создайте сначала косу", "First create a cable set"},
    {MsgId::StartCoordinatePrompt, "Введите координату начала профиля", "Select start of line coordinate"},
    {MsgId::FileExistAddOrReplace, "File exist! ", "File exist! "},
    {MsgId::ShiftDataSetPrompt, "Ведите горизонтальное смещение сета данных", "Select horizontal shift of data set"},
    {MsgId::SaveChangesQuestion, "Документ изменён. Сохранить изменения?",
     "The document has changed. Save the changes?"},
    {MsgId::RowsBeyondCable, "Измерения, использующие электроды, которых нет в новой косе, будут удалены: ",
     "Measurements that use electrodes the new cable set does not have will be removed: "},
    {MsgId::StartFileNotProject,
     "При запуске открываются только файлы проектов (.qpx): ", "Only project files (.qpx) open at start: "},
    {MsgId::MeasurementSetCaption, "Файл измерений - ", "Data file - "},
    {MsgId::MeasurementSetProtocolRows, "Текущий протокол - ", "Current protocol - "},
    {MsgId::MeasurementSetRowCount, "Количество измерений - ", "Measurements number - "},
    {MsgId::MeasurementSetRepeats, "Количество повторов - ", "Remeasurements number - "},
    {MsgId::MeasurementSetElectrodes, "Кол. электродов прот/файл ", "Electrodes number prot/file "},
    {MsgId::MeasurementSetLine, "Профиль ", "Line "},
    {MsgId::MeasurementSetRange, " измерения ", " measurements "},
    {MsgId::MeasurementSetCountQuestion,
     "Количество измерений не соответствует количеству данных в протоколе, продолжить?",
     "Data number is not equal to number of records in protocol, continue?"},
    {MsgId::AverageError, "Средняя ошибка,% ", "Average error,% "},
    {MsgId::NoReciprocals, "Нет взаимных измерений", "Нет взаимных измерений"},
    {MsgId::NoRepeats, "Нет повторных измерений", "Нет повторных измерений"},
    {MsgId::PairsSkipped,
     "Пропущено пар с нулём или значениями разного знака: ", "Pairs skipped for a zero or values of opposite sign: "},
    {MsgId::Removed, "Удалено ", "Removed "},
    {MsgId::CurrentsReplaced, "Токов нет в таблице этого типа коммутации, взяты ближайшие (мА): ",
     "This switching type does not offer these currents; the nearest are used (mA): "},
};

// One slot for each MsgId below the Count_ value.
constexpr size_t kCount = static_cast<size_t>(MsgId::Count_);

// Turns the list into an array indexed by id, built at compile time, so each look-up is one array
// access instead of a search of the table.
constexpr std::array<Entry, kCount> buildIndex()
{
    // Value-initialised: a slot that no entry fills keeps id 0 and empty texts, which complete()
    // rejects.
    std::array<Entry, kCount> index{};
    // When an id appears twice, the later entry overwrites the earlier one.
    for (const Entry& e : kTable)
        index[static_cast<size_t>(e.id)] = e;
    return index;
}

// message() reads only this array, never kTable.
constexpr auto kIndex = buildIndex();

// Every id has a text in both languages.
constexpr bool complete()
{
    // A slot fails when its stored id differs from its position or either text is empty; an
    // unfilled slot 0 still fails on its empty texts.
    for (size_t i = 0; i < kCount; ++i)
        if (static_cast<size_t>(kIndex[i].id) != i || kIndex[i].ru.empty() || kIndex[i].en.empty())
            return false;
    return true;
}
// Evaluated during compilation, so a missing text becomes a build error rather than a blank string
// at run time.
static_assert(complete(), "every message id needs a Russian and an English text");

} // namespace

std::string_view message(MsgId id, Language lang)
{
    // The enum value serves directly as the slot number.
    auto i = static_cast<size_t>(id);
    // Ids at or past Count_, such as an integer cast to MsgId, give an empty view instead of
    // reading past the array.
    if (i >= kCount)
        return {};
    // Any language other than Russian gets the English text.
    return lang == Language::Russian ? kIndex[i].ru : kIndex[i].en;
}

} // namespace tesk
