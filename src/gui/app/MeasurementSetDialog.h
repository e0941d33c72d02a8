// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/formats/ReceiverData.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

namespace tesk::gui {

/// "Сет измерений": the sets of a receiver file, the current to give the rows
/// and, for MERY-24, whether the set re-measures the selected rows. Shows what
/// the core prepared and hands back the user's answers.
class MeasurementSetDialog : public QDialog {
    Q_OBJECT
public:
    MeasurementSetDialog(const MeasurementSetWindow& window, QWidget* parent = nullptr);

    /// The answers as the controls stand.
    MeasurementSetAnswers answers() const;

    QListWidget* sets() const { return m_sets; }
    QCheckBox* setCurrent() const { return m_setCurrent; }
    QComboBox* currents() const { return m_currents; }
    QCheckBox* remeasurements() const { return m_remeasurements; }

private:
    QListWidget* m_sets = nullptr;
    QCheckBox* m_setCurrent = nullptr;
    QComboBox* m_currents = nullptr;
    QCheckBox* m_remeasurements = nullptr;
};

} // namespace tesk::gui
