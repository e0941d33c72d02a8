// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 TeskProtocol developers
#include "gui/app/MeasurementSetDialog.h"
#include "gui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesk::gui {

// Builds the "Сет измерений" dialog from what the core prepared: a list of sets, a current
// checkbox with its combo box of currents, a re-measurement checkbox and one label per non-empty
// info line, closed by a single default "Ok" button that accepts. answers() reads the controls
// back as they stand, so the caller reads it after the dialog returns.
MeasurementSetDialog::MeasurementSetDialog(const MeasurementSetWindow& window, QWidget* parent) : QDialog(parent)
{
    setObjectName("MeasurementSetDialog");
    setWindowTitle(toQt(window.caption));
    auto* layout = new QVBoxLayout(this);
    m_sets = new QListWidget(this);
    m_sets->setObjectName("ListBox1");
    for (const std::string& entry : window.sets)
        m_sets->addItem(toQt(entry));
    // An out-of-range selectedSet, such as -1, leaves no row current, and answers() then reports
    // set 0.
    if (window.selectedSet >= 0 && window.selectedSet < m_sets->count())
        m_sets->setCurrentRow(window.selectedSet);
    layout->addWidget(m_sets, 1);

    auto* currentRow = new QHBoxLayout;
    m_setCurrent = new QCheckBox(QString::fromUtf8("Задать ток, mА"), this);
    m_setCurrent->setObjectName("CheckBox1");
    m_setCurrent->setChecked(window.setCurrent);
    m_currents = new QComboBox(this);
    m_currents->setObjectName("ComboBox1");
    for (const std::string& c : window.currents)
        m_currents->addItem(toQt(c));
    m_currents->setCurrentIndex(window.currentIndex);
    m_currents->setEnabled(window.setCurrent);
    // The combo box follows the checkbox, so unticking "Задать ток" greys out the currents without
    // clearing the chosen one.
    connect(m_setCurrent, &QCheckBox::toggled, m_currents, &QWidget::setEnabled);
    currentRow->addWidget(m_setCurrent);
    currentRow->addWidget(m_currents, 1);
    layout->addLayout(currentRow);

    m_remeasurements = new QCheckBox(QString::fromUtf8("Это переизмерения"), this);
    m_remeasurements->setObjectName("CheckBox2");
    m_remeasurements->setVisible(window.remeasurementsVisible);
    layout->addWidget(m_remeasurements);

    for (size_t i = 0; i < window.info.size(); ++i) {
        if (window.info[i].empty())
            continue;
        auto* line = new QLabel(toQt(window.info[i]), this);
        // Empty lines are skipped, but the name keeps the source index: info[2] becomes
        // "InfoLabel3" even when info[1] was empty and got no label.
        line->setObjectName(QStringLiteral("InfoLabel%1").arg(i + 1));
        layout->addWidget(line);
    }
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    resize(360, 380);
}

MeasurementSetAnswers MeasurementSetDialog::answers() const
{
    MeasurementSetAnswers a;
    // With no current row or current item, the index falls back to 0, so the caller never receives
    // -1.
    a.set = m_sets->currentRow() < 0 ? 0 : m_sets->currentRow();
    a.setCurrent = m_setCurrent->isChecked();
    a.currentIndex = m_currents->currentIndex() < 0 ? 0 : m_currents->currentIndex();
    a.remeasurements = m_remeasurements->isChecked();
    return a;
}

} // namespace tesk::gui
