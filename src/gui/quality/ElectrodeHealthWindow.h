// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"
#include "core/quality/ElectrodeHealth.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace tesk::gui {

class ErrorChart;

/// "Electrode health" (objectName "ElectrodeHealthWindow"): per electrode along the cable
/// its reciprocal error, repeat error or grounding resistance as bars, and the worst
/// electrodes named with the reason.
class ElectrodeHealthWindow : public QWidget {
    Q_OBJECT
public:
    explicit ElectrodeHealthWindow(const Document& doc, QWidget* parent = nullptr);
    /// Computes the health of the document's electrodes and shows it.
    void refresh();
    /// 0 reciprocal error, 1 repeat error, 2 grounding resistance.
    void setQuantity(int quantity);
    const ElectrodeHealth& health() const { return m_health; }
    ErrorChart* chart() const { return m_chart; }
    /// The text naming the worst electrodes.
    QString worstText() const;

private:
    void showBars();

    const Document& m_doc;
    ElectrodeHealth m_health;
    QComboBox* m_quantity = nullptr;
    ErrorChart* m_chart = nullptr;
    QLabel* m_worst = nullptr;
};

} // namespace tesk::gui
