// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#pragma once

#include "core/display/Palette.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tesk::gui {

class PseudoSectionView;

/// The setup window of a pseudo-section ("Contour-section setup", objectName "TPseudosetupForm"):
/// margins, number of levels, ramp colours, isolines, chart font, user limits and a level file.
/// "Apply" writes every value back and redraws, the window stays open; "Cancel" closes it.
class PseudoSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PseudoSetupDialog(PseudoSectionView* view);

    /// Fills the controls from the section (limits as compact numbers).
    void fillFromView();
    /// Writes the controls to the section (fields that do not parse give 123456789), then
    /// Rebuild(false), ComputeLevels and Draw, and refills the controls.
    void apply();
    /// Sets the colour shown by one of the colour buttons (by objectName).
    void setButtonColour(const QString& name, ColourRef colour);

private:
    QPushButton* colourButton(const QString& name, const QString& caption, QFormLayout* form);
    void chooseColour(QPushButton* button);
    void chooseLevelFile();

    PseudoSectionView* m_view;
    QSpinBox* m_left;
    QSpinBox* m_top;
    QSpinBox* m_right;
    QSpinBox* m_bottom;
    QSpinBox* m_levels;
    QCheckBox* m_isolines;
    QCheckBox* m_userLimits;
    QLineEdit* m_minimum;
    QLineEdit* m_maximum;
    QPushButton* m_levelFileButton;
    QLabel* m_levelFile;
    std::map<QString, ColourRef> m_colours;
    std::map<QString, QPushButton*> m_buttons;
};

} // namespace tesk::gui
