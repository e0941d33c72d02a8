// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/model/Document.h"

#include <QWidget>

class QAreaSeries;
class QChartView;

namespace tesk::gui {

/// "Сопротивления электродов": the grounding resistance of each electrode as a bar
/// at its number on a logarithmic axis; black below 5000 ohm, blue up to 10000, red above.
class ElectrodeResistanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit ElectrodeResistanceWindow(QWidget* parent = nullptr);
    /// Shows the resistances (per cable-set index, NoValue where unknown).
    void showResistances(const Document& doc, const std::vector<double>& ohms);
    /// The bars of a colour band: 0 black, 1 blue, 2 red (four outline points per bar).
    QAreaSeries* bars(int band) const { return m_bars[static_cast<size_t>(band)]; }

private:
    QChartView* m_view = nullptr;
    std::array<QAreaSeries*, 3> m_bars{};
};

} // namespace tesk::gui
