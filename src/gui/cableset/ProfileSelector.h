// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/app/Workbench.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace tesk::gui {

class DocumentController;

/// The active-profile selector of the tool bar: `Image1` and `ComboBox8` with the
/// items "1" ... "n", both shown only while there is more than one profile. The
/// box turns blue when no measurement belongs to the selected profile.
class ProfileSelector : public QWidget {
    Q_OBJECT
public:
    explicit ProfileSelector(DocumentController& controller, QWidget* parent = nullptr);

    /// The profile combo box (`ComboBox8`).
    QComboBox* comboBox() const { return m_combo; }
    /// True while the box is coloured blue.
    bool isBlue() const { return m_blue; }

public slots:
    /// Refills the items from the document's profiles and shows the active one.
    void refresh();

signals:
    /// The user chose another profile; the document already follows it.
    void activeProfileChanged();

private:
    void choose(int index);
    void updateColour();

    DocumentController& m_controller;

    const Workbench& m_wb;
    QLabel* m_image = nullptr;
    QComboBox* m_combo = nullptr;
    bool m_blue = false;
};

} // namespace tesk::gui
