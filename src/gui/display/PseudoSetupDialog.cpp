// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/display/PseudoSetupDialog.h"

#include "gui/display/PseudoSectionView.h"
#include "picture/PicturePainter.h"

#include "core/numeric/NumberText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tesk::gui {

namespace {

// Builds a spin box with the given objectName and inclusive range; it has no parent until a form
// row adopts it.
QSpinBox* spin(const char* name, int min, int max)
{
    auto* s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

} // namespace

PseudoSetupDialog::PseudoSetupDialog(PseudoSectionView* view) : QDialog(view), m_view(view)
{
    setObjectName(QStringLiteral("TPseudosetupForm"));
    setWindowTitle(tr("Contour-section setup"));
    // Qt::Tool makes the dialog a tool window over the section view, which is also its QDialog
    // parent.
    setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);

    auto* margins = new QGroupBox(tr("Box margins (pixels)"));
    auto* mForm = new QFormLayout(margins);
    m_left = spin("leftMargin", 0, 100);
    m_top = spin("topMargin", 0, 100);
    m_right = spin("rightMargin", 0, 100);
    m_bottom = spin("bottomMargin", 0, 100);
    mForm->addRow(tr("  Left margin"), m_left);
    mForm->addRow(tr("  Top margin"), m_top);
    mForm->addRow(tr("  Right margin"), m_right);
    mForm->addRow(tr("  Bottom margin"), m_bottom);
    layout->addWidget(margins);

    // "&&" escapes Qt's mnemonic marker, so the group title shows one literal ampersand.
    auto* colours = new QGroupBox(tr("Fill&&Line colors (Gradient) "));
    auto* cForm = new QFormLayout(colours);
    m_levels = spin("numLevels", 2, 200);
    cForm->addRow(tr("  Num levels"), m_levels);
    // Each colourButton call registers its button under the given name. These six names must match
    // the keys that fillFromView and apply use. Otherwise setButtonColour drops the colour, and
    // apply reads a default-constructed entry.
    colourButton("minIsoline", tr("  Min isoline"), cForm);
    colourButton("maxIsoline", tr("  Max isoline"), cForm);
    m_isolines = new QCheckBox(tr("  Isolines"));
    m_isolines->setObjectName(QStringLiteral("isolines"));
    m_isolines->setToolTip(tr("This turns on or off the contour \r\nlines on a color contour image."));
    cForm->addRow(m_isolines);
    colourButton("minContour", tr("  Min contour"), cForm);
    colourButton("thirdContour", tr("  1/3 contour"), cForm);
    colourButton("twoThirdsContour", tr("  2/3 contour"), cForm);
    colourButton("maxContour", tr("  Max contour"), cForm);
    auto* font = new QPushButton(tr("Font"));
    font->setObjectName(QStringLiteral("font"));
    // The chosen font goes to the chart at once, for both body and title text, so neither Apply
    // nor Cancel has any effect on it.
    connect(font, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_view->chart()->font(), this);
        if (ok) {
            m_view->chart()->setFont(f);
            m_view->chart()->setTitleFont(f);
        }
    });
    cForm->addRow(font);
    layout->addWidget(colours);

    auto* limits = new QGroupBox(tr("User data limits"));
    auto* lForm = new QFormLayout(limits);
    m_userLimits = new QCheckBox(tr("  User limits"));
    m_userLimits->setObjectName(QStringLiteral("userLimits"));
    m_minimum = new QLineEdit;
    m_minimum->setObjectName(QStringLiteral("userMinimum"));
    m_maximum = new QLineEdit;
    m_maximum->setObjectName(QStringLiteral("userMaximum"));
    // Only the enabled state follows the box; apply still parses both texts whether or not user
    // limits are on.
    connect(m_userLimits, &QCheckBox::toggled, this, [this](bool on) {
        m_minimum->setEnabled(on);
        m_maximum->setEnabled(on);
    });
    lForm->addRow(m_userLimits);
    lForm->addRow(tr("  Minimum"), m_minimum);
    lForm->addRow(tr("  Maximum"), m_maximum);
    layout->addWidget(limits);

    auto* levelRow = new QHBoxLayout;
    m_levelFileButton = new QPushButton(tr("Level file..."));
    m_levelFileButton->setObjectName(QStringLiteral("levelFileButton"));
    m_levelFile = new QLabel;
    m_levelFile->setObjectName(QStringLiteral("levelFile"));
    connect(m_levelFileButton, &QPushButton::clicked, this, &PseudoSetupDialog::chooseLevelFile);
    levelRow->addWidget(m_levelFileButton);
    levelRow->addWidget(m_levelFile, 1);
    layout->addLayout(levelRow);
    // Level files need the named colours of "attrib.ini".
    const bool levelFiles = m_view->engine().colourTableFound();
    m_levelFileButton->setVisible(levelFiles);
    m_levelFile->setVisible(levelFiles);

    auto* buttons = new QHBoxLayout;
    auto* applyButton = new QPushButton(tr("Apply"));
    applyButton->setObjectName(QStringLiteral("apply"));
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(applyButton, &QPushButton::clicked, this, &PseudoSetupDialog::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Starting from the current settings also stores a colour in m_colours for every colour button
    // before any click can read it.
    fillFromView();
}

// Creates a colour button, adds it as a form row and records it by name. The lambda captures the
// button so chooseColour knows which entry to change. The minimum width keeps the text-less button
// wide enough to show its colour.
QPushButton* PseudoSetupDialog::colourButton(const QString& name, const QString& caption, QFormLayout* form)
{
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setMinimumWidth(60);
    connect(b, &QPushButton::clicked, this, [this, b] { chooseColour(b); });
    form->addRow(caption, b);
    m_buttons[name] = b;
    return b;
}

void PseudoSetupDialog::setButtonColour(const QString& name, ColourRef colour)
{
    // A name without a registered button is ignored, and m_colours is then left untouched as well.
    auto it = m_buttons.find(name);
    if (it == m_buttons.end())
        return;
    m_colours[name] = colour;
    // The button shows the colour as its style-sheet background, written as QColor::name() text
    // such as "#ff0000".
    it->second->setStyleSheet(QStringLiteral("background-color: %1").arg(toQColor(colour).name()));
}

void PseudoSetupDialog::chooseColour(QPushButton* button)
{
    // The picker opens on the colour stored for this button, and a cancelled picker returns an
    // invalid QColor, which changes nothing. A choice only lands in m_colours and reaches the
    // settings on Apply.
    const QColor c = QColorDialog::getColor(toQColor(m_colours[button->objectName()]), this);
    if (c.isValid())
        setButtonColour(button->objectName(), rgbColour(c.red(), c.green(), c.blue()));
}

void PseudoSetupDialog::chooseLevelFile()
{
    // Unlike the other controls, the level file is written into the settings immediately rather
    // than on Apply. An empty path, as from a cancelled dialog, changes nothing.
    const QString path = QFileDialog::getOpenFileName(this, tr("Level file"), QString(), tr("Level Files (*.lvl)"));
    if (path.isEmpty())
        return;
    m_view->engine().settings().levelFile = path.toStdString();
    m_levelFile->setText(path);
}

void PseudoSetupDialog::fillFromView()
{
    const ContourSettings& s = m_view->engine().settings();
    m_left->setValue(s.marginLeft);
    m_top->setValue(s.marginTop);
    m_right->setValue(s.marginRight);
    m_bottom->setValue(s.marginBottom);
    m_levels->setValue(s.levels);
    m_isolines->setChecked(s.isolinesVisible);
    // setChecked emits toggled only when the state changes, so the enabled state of both edits is
    // set explicitly as well.
    m_userLimits->setChecked(s.useUserLimits);
    m_minimum->setEnabled(s.useUserLimits);
    m_maximum->setEnabled(s.useUserLimits);
    // Both limits are shown in compact form even while user limits are off, so turning them on
    // starts from the stored values.
    m_minimum->setText(QString::fromStdString(CompactNumber(s.userMin, 0, true)));
    m_maximum->setText(QString::fromStdString(CompactNumber(s.userMax, 0, true)));
    m_levelFile->setText(QString::fromStdString(s.levelFile));
    setButtonColour("minIsoline", s.minIsoline);
    setButtonColour("maxIsoline", s.maxIsoline);
    setButtonColour("minContour", s.minContour);
    setButtonColour("thirdContour", s.thirdContour);
    setButtonColour("twoThirdsContour", s.twoThirdsContour);
    setButtonColour("maxContour", s.maxContour);
}

void PseudoSetupDialog::apply()
{
    // Writes through a reference into the engine's live settings, then lets the view rebuild. The
    // refill afterwards shows what the settings hold after applySettings, including the limits as
    // reformatted from the parsed text.
    ContourSettings& s = m_view->engine().settings();
    s.marginLeft = m_left->value();
    s.marginTop = m_top->value();
    s.marginRight = m_right->value();
    s.marginBottom = m_bottom->value();
    s.levels = m_levels->value();
    s.isolinesVisible = m_isolines->isChecked();
    s.useUserLimits = m_userLimits->isChecked();
    s.userMin = ParseNumber(m_minimum->text().toStdString());
    s.userMax = ParseNumber(m_maximum->text().toStdString());
    // operator[] would insert a default colour for a missing key; fillFromView, called from the
    // constructor, has already stored all six names.
    s.minIsoline = m_colours["minIsoline"];
    s.maxIsoline = m_colours["maxIsoline"];
    s.minContour = m_colours["minContour"];
    s.thirdContour = m_colours["thirdContour"];
    s.twoThirdsContour = m_colours["twoThirdsContour"];
    s.maxContour = m_colours["maxContour"];
    m_view->applySettings();
    fillFromView();
}

} // namespace tesk::gui
